#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <string>

namespace qz::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file below the folder (making its folders) and answers its path.
    std::string write(const std::string& relative, const std::string& content) const;

private:
    std::string path_;
};

// Sets an environment variable for the life of the object, restoring it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_value_ = false;
    std::string old_value_;
};

}  // namespace qz::test
