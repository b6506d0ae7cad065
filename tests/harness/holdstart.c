/* Holds one start of a program inside a test, for the rows that stop a test
 * while a process it started runs (tests/harness/interrupted.sh). Loaded
 * into every process of the test (LD_PRELOAD); it does nothing unless
 * VLT_HOLD names a program:
 *
 *   VLT_HOLD       the program, by the name of its file (a script's name
 *                  counts as well as its interpreter's)
 *   VLT_HOLD_AT    which of its starts is held, counted from 1 (default 1)
 *   VLT_HOLD_FORK  set: not the program's starts but the processes it forks
 *                  (a fork that runs no other program)
 *   VLT_HOLD_FILE  every such start writes a line there, "start <pid>", and
 *                  the one held "held <pid>"
 *
 * The start held waits, before the program's own code runs, until a signal
 * ends it: the test is caught with that process running, however short its
 * life would have been, and the row needs no timing to see it.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

static int is_named(const char *path, const char *name)
{
    const char *slash = strrchr(path, '/');
    return strcmp(slash ? slash + 1 : path, name) == 0;
}

/* Whether the file is a script (one its interpreter runs). */
static int is_script(const char *path)
{
    char start[2] = {0, 0};
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t n = read(fd, start, sizeof start);
    close(fd);
    return n == 2 && start[0] == '#' && start[1] == '!';
}

/* Whether this process runs the program: as itself, or as the script its
 * interpreter was given first (not as what a program such as env or setsid
 * is to start next). */
static int runs_program(const char *name)
{
    char args[4096];
    const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t n = read(fd, args, sizeof args - 1);
    close(fd);
    if (n <= 0)
        return 0;
    args[n] = '\0';
    const size_t first = strlen(args);
    if (is_named(args, name))
        return 1;
    const char *script = args + first + 1;
    return (ssize_t)first + 1 < n && is_named(script, name) && is_script(script);
}

/* Writes this start down; whether it is the one to hold. */
static int count_start(void)
{
    const char *file = getenv("VLT_HOLD_FILE");
    const char *at = getenv("VLT_HOLD_AT");
    const long held = at ? strtol(at, NULL, 10) : 1;
    if (!file)
        return held == 1;
    const int fd = open(file, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    flock(fd, LOCK_EX);
    char text[8192];
    long starts = 0;
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, text, sizeof text)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            starts += text[i] == '\n';
    const int hold = starts + 1 == held;
    char line[64];
    const int len = snprintf(line, sizeof line, "%s %d\n", hold ? "held" : "start", (int)getpid());
    const ssize_t written = write(fd, line, (size_t)len);
    close(fd);
    return hold && written == len;
}

static void hold_if_counted(void)
{
    if (count_start())
        for (;;)
            pause();
}

__attribute__((constructor)) static void hold_at_start(void)
{
    const char *name = getenv("VLT_HOLD");
    if (!name || !*name || !runs_program(name))
        return;
    if (getenv("VLT_HOLD_FORK"))
        pthread_atfork(NULL, NULL, hold_if_counted);
    else
        hold_if_counted();
}
