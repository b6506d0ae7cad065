/* Runs one test and, once it ends or is stopped, ends every process it left:
 *
 *   vlt_testreaper <program> [arguments]
 *
 * A test may start processes that leave its process tree: a desktop or a
 * server started detached (a new session, a double fork), or a child whose
 * parent was killed. Such a process goes to the nearest ancestor that is a
 * subreaper instead of to init, and this program is one: every process the
 * test starts stays its descendant, however it was started, and is found
 * through /proc.
 *
 * It ends when the program ends, or on TERM, INT, HUP or QUIT (CTest's stop,
 * the test's wrapper, Ctrl-C), and also when its own parent dies: it first
 * stops every descendant (SIGSTOP, so that none starts another or goes on
 * with its work), then sends them all TERM and lets them go on to end;
 * whatever still runs after a grace of some seconds, or after a second
 * signal, is killed. It returns once none is left: the program's exit code,
 * or 128 + the signal that ended it.
 *
 * Under Linux only (PR_SET_CHILD_SUBREAPER), as root and not: a subreaper
 * needs no privilege, and a test's processes are its user's (or, started by
 * root, may be signalled by root).
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* How long the processes may take to end on TERM before they are killed. */
#define GRACE_MS 5000
/* How long to wait for the descendants to stop before they get TERM anyway
 * (one in the kernel's uninterruptible wait stops only once out of it). */
#define FREEZE_MS 2000
#define STEP_MS 20

#define MAX_PROCS 65536

static const char *me = "vlt_testreaper";

struct proc {
    pid_t pid;
    pid_t ppid;
    char state;
};

static struct proc procs[MAX_PROCS];
static int nprocs;

/* Reads every process's parent and state from /proc. */
static void read_procs(void)
{
    nprocs = 0;
    DIR *dir = opendir("/proc");
    if (!dir)
        return;
    struct dirent *entry;
    while ((entry = readdir(dir)) != NULL && nprocs < MAX_PROCS) {
        char *end;
        const long pid = strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        char path[64], line[1024];
        snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE *f = fopen(path, "r");
        if (!f)
            continue;
        const size_t n = fread(line, 1, sizeof line - 1, f);
        fclose(f);
        line[n] = '\0';
        /* pid (comm) state ppid ...: the name may hold spaces and ')'. */
        const char *close = strrchr(line, ')');
        char state;
        int ppid;
        if (!close || sscanf(close + 1, " %c %d", &state, &ppid) != 2)
            continue;
        procs[nprocs].pid = (pid_t)pid;
        procs[nprocs].ppid = (pid_t)ppid;
        procs[nprocs].state = state;
        ++nprocs;
    }
    closedir(dir);
}

static int by_pid(const void *a, const void *b)
{
    const pid_t x = ((const struct proc *)a)->pid, y = ((const struct proc *)b)->pid;
    return (x > y) - (x < y);
}

/* 0 not yet known, 1 a descendant of this process, 2 not. */
static char known[MAX_PROCS];

static int descends(int i, pid_t self)
{
    if (known[i])
        return known[i] == 1;
    known[i] = 2; /* a loop in a racy read ends here */
    int yes = procs[i].ppid == self;
    if (!yes && procs[i].ppid > 1) {
        struct proc key = {procs[i].ppid, 0, 0};
        const struct proc *parent = bsearch(&key, procs, (size_t)nprocs, sizeof *procs, by_pid);
        yes = parent && descends((int)(parent - procs), self);
    }
    known[i] = yes ? 1 : 2;
    return yes;
}

/* Marks the descendants of this process in procs (mark[i] for procs[i]):
 * those whose parent is this process or one of them. */
static int descendants(char *mark)
{
    const pid_t self = getpid();
    int found = 0;
    qsort(procs, (size_t)nprocs, sizeof *procs, by_pid);
    memset(known, 0, (size_t)nprocs);
    for (int i = 0; i < nprocs; ++i) {
        mark[i] = (char)descends(i, self);
        found += mark[i];
    }
    return found;
}

static char marks[MAX_PROCS];

static long now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static pid_t main_child = -1;
static int main_status = -1;

/* Collects every child that has ended; the program's status is kept. */
static int reap(void)
{
    int status;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        if (pid == main_child)
            main_status = status;
    }
    return pid < 0 && errno == ECHILD ? 0 : 1;
}

/* Waits for a signal of the set, or up to ms; the signal or 0. */
static int wait_signal(const sigset_t *set, long ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    const int sig = sigtimedwait(set, NULL, &t);
    return sig > 0 ? sig : 0;
}

static int is_stop_signal(int sig)
{
    return sig == SIGTERM || sig == SIGINT || sig == SIGHUP || sig == SIGQUIT;
}

/* Stops every descendant, until none runs (or FREEZE_MS have gone by). */
static void freeze(void)
{
    const long until = now_ms() + FREEZE_MS;
    for (;;) {
        read_procs();
        descendants(marks);
        int running = 0;
        for (int i = 0; i < nprocs; ++i) {
            if (!marks[i] || procs[i].state == 'T' || procs[i].state == 't' || procs[i].state == 'Z'
                || procs[i].state == 'X')
                continue;
            kill(procs[i].pid, SIGSTOP);
            ++running;
        }
        if (!running || now_ms() >= until)
            return;
        struct timespec t = {0, 1000000L};
        nanosleep(&t, NULL);
    }
}

/* Sends the signal, then CONT, to every descendant that has not had it
 * (those in `sent`, pids, are skipped and added to). Returns how many are
 * left, zombies not counted. */
static int signal_all(int sig, pid_t *sent, int *nsent, int report)
{
    read_procs();
    descendants(marks);
    int left = 0;
    for (int i = 0; i < nprocs; ++i) {
        if (!marks[i] || procs[i].state == 'Z' || procs[i].state == 'X')
            continue;
        ++left;
        int done = 0;
        for (int j = 0; sent && j < *nsent && !done; ++j)
            done = sent[j] == procs[i].pid;
        if (done)
            continue;
        if (report && procs[i].pid != main_child) {
            char path[64], comm[64] = "?";
            snprintf(path, sizeof path, "/proc/%d/comm", (int)procs[i].pid);
            FILE *f = fopen(path, "r");
            if (f) {
                if (fgets(comm, sizeof comm, f))
                    comm[strcspn(comm, "\n")] = '\0';
                fclose(f);
            }
            fprintf(stderr, "%s: ending process %d (%s), left by the test\n", me, (int)procs[i].pid, comm);
        }
        kill(procs[i].pid, sig);
        kill(procs[i].pid, SIGCONT);
        if (sent && *nsent < MAX_PROCS)
            sent[(*nsent)++] = procs[i].pid;
    }
    return left;
}

static pid_t termed[MAX_PROCS];

/* Ends every descendant: stopped, sent TERM, killed after the grace. */
static void end_all(const sigset_t *set, int interrupted)
{
    int nterm = 0;
    freeze();
    /* Once the program has ended by itself, whatever is left is the test's
     * to answer for: it is named. */
    signal_all(SIGTERM, termed, &nterm, !interrupted);
    long until = now_ms() + GRACE_MS;
    int killing = 0;
    for (;;) {
        reap();
        const int left = killing ? signal_all(SIGKILL, NULL, NULL, 0) : signal_all(SIGTERM, termed, &nterm, 0);
        if (!left && !reap())
            return;
        const int sig = wait_signal(set, STEP_MS);
        if (!killing && (is_stop_signal(sig) || now_ms() >= until)) {
            if (!is_stop_signal(sig) && left)
                fprintf(stderr, "%s: %d processes still ran %d ms after TERM; killing them\n", me, left, GRACE_MS);
            killing = 1;
            until = now_ms() + GRACE_MS;
        } else if (killing && now_ms() >= until) {
            /* Only a process of another user (a program that raised its
             * rights) outlives a kill: said, and not waited for forever. */
            fprintf(stderr, "%s: %d processes could not be ended\n", me, left);
            return;
        }
    }
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s <program> [arguments]\n", me);
        return 2;
    }
    const pid_t parent = getppid();
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        perror("vlt_testreaper: PR_SET_CHILD_SUBREAPER");
        return 2;
    }
    /* The wrapper killed outright: this process ends the test all the same. */
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGQUIT);
    sigprocmask(SIG_BLOCK, &set, &old);
    /* Children are collected here, whatever this process inherited. */
    signal(SIGCHLD, SIG_DFL);
    if (getppid() != parent)
        raise(SIGTERM);

    main_child = fork();
    if (main_child < 0) {
        perror("vlt_testreaper: fork");
        return 2;
    }
    if (main_child == 0) {
        sigprocmask(SIG_SETMASK, &old, NULL);
        execvp(argv[1], argv + 1);
        fprintf(stderr, "%s: cannot run %s: %s\n", me, argv[1], strerror(errno));
        _exit(127);
    }

    int interrupted = 0;
    while (main_status == -1) {
        const int sig = wait_signal(&set, 1000);
        reap();
        if (is_stop_signal(sig)) {
            interrupted = 1;
            break;
        }
    }
    end_all(&set, interrupted);
    if (main_status == -1)
        return 128 + SIGTERM;
    if (WIFEXITED(main_status))
        return WEXITSTATUS(main_status);
    return 128 + (WIFSIGNALED(main_status) ? WTERMSIG(main_status) : 0);
}
