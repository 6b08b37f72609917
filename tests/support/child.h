// Runs a piece of engine code in a child process, for code that ends the
// program (Quit, exit), and reports how it ended and what it printed.
#ifndef TEST_CHILD_H
#define TEST_CHILD_H

#include <functional>
#include <string>
#include <sys/stat.h>

struct ChildResult {
    bool exited;       // ended through exit (not a signal)
    int status;        // exit status
    std::string out;   // standard output
    int signal;        // signal number when not exited
};

ChildResult RunChild(const std::function<void()> &body);

// A fresh empty folder under the build tree, made the working directory of
// the caller by ScopedCwd.
std::string MakeTempDir(const std::string &name);

// The folder of a built-in data set the build wrote (hv1, hv6, kvd).
inline std::string SetDir(const std::string &set) { return std::string(KORVATH_DATA_DIR) + "/" + set; }

struct ScopedCwd {
    std::string old;
    explicit ScopedCwd(const std::string &dir);
    ~ScopedCwd();
};

void WriteFileBytes(const std::string &path, const std::string &bytes);
std::string ReadFileBytes(const std::string &path);

inline bool FileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

#endif
