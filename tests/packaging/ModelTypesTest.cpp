// The model types the desktop is told of (packaging/ModelTypes.cmake) against the formats
// assimp reads, asked at run time: every extension assimp claims is either listed or left
// out with a reason, and nothing is listed or left out that assimp does not read.

#include "ModelTypes.h"

#include <assimp/Importer.hpp>

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> AssimpPatterns() {
    std::string list;
    Assimp::Importer().GetExtensionList(list); // "*.3d;*.3ds;..."
    std::set<std::string> patterns;
    std::stringstream in(list);
    for (std::string pattern; std::getline(in, pattern, ';');)
        if (!pattern.empty()) patterns.insert(pattern);
    return patterns;
}

TEST(ModelTypes, EveryTypeAssimpReadsIsListedOrLeftOutWithAReason) {
    std::map<std::string, std::string> decided; // pattern: "listed" or the reason
    std::stringstream listed(kModelFilePatterns);
    for (std::string pattern; listed >> pattern;)
        EXPECT_TRUE(decided.emplace(pattern, "listed").second) << pattern << " twice";
    for (const ModelTypeLeftOut& type : kModelTypesLeftOut) {
        EXPECT_FALSE(std::string(type.Reason).empty()) << type.Pattern;
        EXPECT_TRUE(decided.emplace(type.Pattern, type.Reason).second)
            << type.Pattern << " both listed and left out, or left out twice";
    }

    const std::set<std::string> assimp = AssimpPatterns();
    ASSERT_FALSE(assimp.empty());
    for (const std::string& pattern : assimp)
        EXPECT_TRUE(decided.count(pattern))
            << "assimp reads " << pattern
            << ": list it in packaging/ModelTypes.cmake or leave it out with a reason";
    for (const auto& [pattern, decision] : decided)
        EXPECT_TRUE(assimp.count(pattern))
            << pattern << " (" << decision << ") is no type assimp reads";
}

} // namespace
