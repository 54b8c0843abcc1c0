#pragma once
// A small scene written for one test: each object is a pillar 0.8 wide and 1 high
// (0.2 for the prop, which the frame pass flattens), in the files and folders the
// start-up scene names, inside a private folder that the DOS path mapping points at.

#include <QTemporaryDir>

#include <string>

class SceneFixture {
public:
    explicit SceneFixture(int propFrames = 3);
    ~SceneFixture();
    SceneFixture(const SceneFixture&) = delete;
    SceneFixture& operator=(const SceneFixture&) = delete;

    // Paths relative to the scene folder, such as "tree/dub.gms".
    void Remove(const std::string& file) const;
    void WriteText(const std::string& file, const std::string& text) const;
    std::string Path(const std::string& file) const;

private:
    QTemporaryDir folder_;
};

// Deletes the five scene objects and empties their slots, as before the first start.
void ClearScene();
