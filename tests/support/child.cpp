#include "child.h"

#include <SDL/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>
#include <sstream>

namespace {
// The folders this process made, removed when it ends normally: one test
// run makes thousands (some holding tens of megabytes), and a build folder
// that is tested again and again would fill the disk. A process that
// crashes leaves its folders to be looked at.
std::vector<std::string> madeDirs;
pid_t madeBy;

void RemoveMadeDirs()
{
    // Children forked by RunChild inherit the list; only its maker removes.
    if (getpid() != madeBy)
        return;
    for (const std::string &dir : madeDirs) {
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
}
} // namespace

ChildResult RunChild(const std::function<void()> &body)
{
    // A child forked while the audio thread runs inherits the audio lock in
    // whatever state that thread left it: held in the middle of a callback,
    // the child's first sound call (Quit's shut-down, say) waits for ever.
    if (SDL_GetAudioStatus() != SDL_AUDIO_STOPPED) {
        fprintf(stderr, "RunChild: the audio device is open; fork only from a process without it\n");
        abort();
    }
    fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0)
        abort();
    pid_t pid = fork();
    if (pid == 0) {
        // A child that inherited a lock held by another thread (the audio
        // thread, say) would wait for ever: end it instead.
        alarm(60);
        close(fds[0]);
        dup2(fds[1], 1);
        body();
        fflush(stdout);
        RemoveMadeDirs();
        _exit(0);
    }
    close(fds[1]);
    ChildResult r{};
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, (size_t)n);
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.exited = WIFEXITED(st);
    r.status = r.exited ? WEXITSTATUS(st) : -1;
    r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    return r;
}


std::string MakeTempDir(const std::string &name)
{
    std::string dir = std::string(KORVATH_BINARY_DIR) + "/testdirs/" + name + "." + std::to_string(getpid());
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    if (system(cmd.c_str()) != 0)
        abort();
    if (madeBy != getpid()) {
        // A child's folders are its own.
        madeDirs.clear();
        if (!madeBy)
            atexit(RemoveMadeDirs);
        madeBy = getpid();
    }
    for (const std::string &d : madeDirs)
        if (d == dir)
            return dir;
    madeDirs.push_back(dir);
    return dir;
}

ScopedCwd::ScopedCwd(const std::string &dir)
{
    char buf[4096];
    old = getcwd(buf, sizeof buf) ? buf : ".";
    if (chdir(dir.c_str()) != 0)
        abort();
}

ScopedCwd::~ScopedCwd()
{
    if (chdir(old.c_str()) != 0)
        abort();
}

void WriteFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string ReadFileBytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
