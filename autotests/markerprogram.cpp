// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A program that leaves "<its own path>.ran" behind when it runs, so a test can tell
// whether something executed a copy of it.

#include <fstream>
#include <string>

#include <unistd.h>

int main()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return 1;
    }
    path[length] = '\0';
    std::ofstream marker(std::string(path) + ".ran");
    marker << "ran\n";
    return marker ? 0 : 1;
}
