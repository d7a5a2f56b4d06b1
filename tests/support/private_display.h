#pragma once
// A virtual X server of the test's own (Xvfb), so that the real input
// events a test sends reach its one player window and no other test's.

#include <string>
#include <vector>

namespace qz::test {

class PrivateDisplay {
public:
    PrivateDisplay();  // starts Xvfb on a free display number
    ~PrivateDisplay();  // ends it
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ok() const { return !name_.empty(); }
    // The DISPLAY value, such as ":12".
    const std::string& name() const { return name_; }

    // Runs a program on this display and answers its exit code (-1 when it
    // could not run or did not exit).
    int run(const std::vector<std::string>& argv) const;

private:
    int pid_ = 0;
    std::string name_;
};

}  // namespace qz::test
