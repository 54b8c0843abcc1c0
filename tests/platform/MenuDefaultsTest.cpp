/*
 * Checks that WithAccessKeys puts "&" before one letter or digit of each caption, so that no two
 * captions of one menu share an access key.
 */
#include "MenuDefaults.h"

#include <gtest/gtest.h>

// Captions shown as text when a comparison fails.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Captions are served in order: Движение1 takes Д, so Движение2 moves on to в and Движени3 to и.
// After "ab" and "ba" have taken a and b, "a-b" is left unmarked. A literal ampersand is doubled,
// because Qt shows "&&" as one.
TEST(AccessKeysTest, EachSiblingTakesTheFirstLetterNotYetTaken) {
    const struct {
        const char* what;
        QStringList captions, marked;
    } cases[] = {
        {"the menu bar",
         {"Загрузить", "Анимировать", "Фасеты/Сгладить", "Движения", "вид"},
         {"&Загрузить", "&Анимировать", "&Фасеты/Сгладить", "&Движения", "&вид"}},
        {"the dances",
         {"Движение1", "Движение2", "Движени3", "Движение4", "l", "-", "1", "2", "3"},
         {"&Движение1", "Д&вижение2", "Дв&ижени3", "Дви&жение4", "&l", "-", "&1", "&2", "&3"}},
        {"case does not count: в is taken by В", {"Вид", "вращение"}, {"&Вид", "в&ращение"}},
        {"blanks and signs are passed over", {"  (x)"}, {"  (&x)"}},
        {"a caption with no letter left gets none", {"ab", "ba", "a-b"}, {"&ab", "&ba", "a-b"}},
        {"an empty caption gets none", {"", "a"}, {"", "&a"}},
        {"an ampersand stays a plain character", {"R&D"}, {"&R&&D"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithAccessKeys(c.captions), c.marked) << c.what;
}

} // namespace
