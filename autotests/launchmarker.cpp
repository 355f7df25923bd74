// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A program that records how it was started: appends its arguments and its environment to the
// file that LAUNCH_MARKER_RECORD names, one record per run, written at once so that runs that
// overlap do not mix. Lines: "run", then "arg <argument>" for each argument after the program
// and "env <NAME=value>" for each variable, then "end"; a newline within a value is written as
// "\n".

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

extern char **environ;

namespace
{
std::string escaped(const char *text)
{
    std::string result;
    for (const char *c = text; *c; ++c) {
        if (*c == '\n') {
            result += "\\n";
        } else if (*c == '\\') {
            result += "\\\\";
        } else {
            result += *c;
        }
    }
    return result;
}
}

int main(int argc, char **argv)
{
    const char *recordPath = std::getenv("LAUNCH_MARKER_RECORD");
    if (!recordPath || !*recordPath) {
        return 2;
    }
    std::string record = "run\n";
    for (int i = 1; i < argc; ++i) {
        record += "arg " + escaped(argv[i]) + "\n";
    }
    for (char **variable = environ; *variable; ++variable) {
        record += "env " + escaped(*variable) + "\n";
    }
    record += "end\n";

    const int fd = open(recordPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return 1;
    }
    const bool written = write(fd, record.data(), record.size()) == ssize_t(record.size());
    close(fd);
    return written ? 0 : 1;
}
