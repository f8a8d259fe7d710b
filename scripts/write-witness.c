/* Runs a command and records every file it, or any process it starts, opens
 * for writing, creates, renames, links, truncates, deletes or changes the
 * mode, owner, times or attributes of, and fails when one lies outside the
 * places allowed.
 *
 * The kernel does the watching: before the command starts, a seccomp filter
 * is installed that hands each of those system calls (and only those: an
 * open for reading never leaves the kernel) to this process, which reads the
 * path from the caller's memory, resolves it as the kernel will (the
 * caller's working folder or folder descriptor, symbolic links, /proc/self),
 * records it and lets the call go on. A call by number, a libc symbol found
 * at run time, a library no rule names or a program in any language all end
 * in these system calls, so a spelling cannot pass around it; what the
 * kernel does on another process's behalf can (a server the tests did not
 * start, io_uring: its use is itself refused, see below).
 *
 *   write-witness --log FILE [--allow PREFIX]... [--allow-exe NAME=PREFIX]...
 *                 -- COMMAND [ARG]...
 *
 * PREFIX is a folder (every path under it) or a file; NAME=PREFIX allows the
 * place only to a program whose executable's name is NAME (CTest's own log
 * folder). Every change is written to FILE, one a line:
 *   ALLOWED <tab> call <tab> path [<tab> program, when only it may]
 *   REFUSED <tab> call <tab> path <tab> program <tab> test command
 * The exit code is the command's, or 97 when it succeeded and a change lay
 * outside the places allowed (each is printed on the standard error with the
 * test that made it). The tracer is a filter, not a jail: it never refuses a
 * call, so a program behaves as it does without it. */
#define _GNU_SOURCE
/* Paths are joined into buffers of PATH_MAX; the kernel takes no longer path. */
#pragma GCC diagnostic ignored "-Wformat-truncation"
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef __NR_fchmodat2
#define __NR_fchmodat2 452
#endif
/* O_TMPFILE without O_DIRECTORY (the libc's __O_TMPFILE may include it). */
#define TMPFILE_BIT 020000000

/* How a call names the file it changes. */
enum how {
  PATH_ARG,     /* a path at argument a (relative to the working folder) */
  DIRFD_PATH,   /* a folder descriptor at a, the path at a+1 */
  FD_ONLY,      /* a descriptor at a */
  OPENAT2,      /* openat2: flags inside struct open_how */
  UNIX_BIND,    /* bind: a socket file when the address is a named AF_UNIX one */
  ALWAYS_BAD,   /* a call whose file operations cannot be seen */
};

struct call {
  int nr;
  const char *name;
  enum how how;
  int arg;      /* where the path (or descriptor) is */
  int follow;   /* the last component is followed when it is a link */
  int flag_arg; /* -1, or the argument whose open flags decide (open, openat) */
  int nofollow_flag_arg; /* -1, or an *at flags argument holding AT_SYMLINK_NOFOLLOW */
};

#define WRITE_FLAGS (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | TMPFILE_BIT)

static const struct call calls[] = {
  {__NR_open, "open", PATH_ARG, 0, 1, 1, -1},
  {__NR_openat, "openat", DIRFD_PATH, 0, 1, 2, -1},
  {__NR_creat, "creat", PATH_ARG, 0, 1, -1, -1},
  {__NR_openat2, "openat2", OPENAT2, 0, 1, -1, -1},
  {__NR_truncate, "truncate", PATH_ARG, 0, 1, -1, -1},
  {__NR_ftruncate, "ftruncate", FD_ONLY, 0, 1, -1, -1},
  {__NR_rename, "rename", PATH_ARG, 0, 0, -1, -1},         /* and argument 1 */
  {__NR_renameat, "renameat", DIRFD_PATH, 0, 0, -1, -1},   /* and 2, 3 */
  {__NR_renameat2, "renameat2", DIRFD_PATH, 0, 0, -1, -1}, /* and 2, 3 */
  {__NR_link, "link", PATH_ARG, 1, 0, -1, -1},
  {__NR_linkat, "linkat", DIRFD_PATH, 2, 0, -1, -1},
  {__NR_symlink, "symlink", PATH_ARG, 1, 0, -1, -1},
  {__NR_symlinkat, "symlinkat", DIRFD_PATH, 1, 0, -1, -1},
  {__NR_unlink, "unlink", PATH_ARG, 0, 0, -1, -1},
  {__NR_unlinkat, "unlinkat", DIRFD_PATH, 0, 0, -1, -1},
  {__NR_rmdir, "rmdir", PATH_ARG, 0, 0, -1, -1},
  {__NR_mkdir, "mkdir", PATH_ARG, 0, 0, -1, -1},
  {__NR_mkdirat, "mkdirat", DIRFD_PATH, 0, 0, -1, -1},
  {__NR_mknod, "mknod", PATH_ARG, 0, 0, -1, -1},
  {__NR_mknodat, "mknodat", DIRFD_PATH, 0, 0, -1, -1},
  {__NR_chmod, "chmod", PATH_ARG, 0, 1, -1, -1},
  {__NR_fchmod, "fchmod", FD_ONLY, 0, 1, -1, -1},
  {__NR_fchmodat, "fchmodat", DIRFD_PATH, 0, 1, -1, -1},
  {__NR_fchmodat2, "fchmodat2", DIRFD_PATH, 0, 1, -1, 3},
  {__NR_chown, "chown", PATH_ARG, 0, 1, -1, -1},
  {__NR_lchown, "lchown", PATH_ARG, 0, 0, -1, -1},
  {__NR_fchown, "fchown", FD_ONLY, 0, 1, -1, -1},
  {__NR_fchownat, "fchownat", DIRFD_PATH, 0, 1, -1, 4},
  {__NR_utime, "utime", PATH_ARG, 0, 1, -1, -1},
  {__NR_utimes, "utimes", PATH_ARG, 0, 1, -1, -1},
  {__NR_futimesat, "futimesat", DIRFD_PATH, 0, 1, -1, -1},
  {__NR_utimensat, "utimensat", DIRFD_PATH, 0, 1, -1, 3},
  {__NR_setxattr, "setxattr", PATH_ARG, 0, 1, -1, -1},
  {__NR_lsetxattr, "lsetxattr", PATH_ARG, 0, 0, -1, -1},
  {__NR_removexattr, "removexattr", PATH_ARG, 0, 1, -1, -1},
  {__NR_lremovexattr, "lremovexattr", PATH_ARG, 0, 0, -1, -1},
  {__NR_bind, "bind", UNIX_BIND, 0, 0, -1, -1},
  /* Its submissions open, write, rename and delete without a system call. */
  {__NR_io_uring_setup, "io_uring_setup", ALWAYS_BAD, 0, 0, -1, -1},
  /* Opens a file by a handle: no path to read. */
  {__NR_open_by_handle_at, "open_by_handle_at", ALWAYS_BAD, 0, 0, 2, -1},
  /* A mount or a new root changes what every later path names. */
  {__NR_mount, "mount", ALWAYS_BAD, 0, 0, -1, -1},
  {__NR_chroot, "chroot", ALWAYS_BAD, 0, 0, -1, -1},
  {__NR_pivot_root, "pivot_root", ALWAYS_BAD, 0, 0, -1, -1},
};
#define NCALLS (sizeof calls / sizeof calls[0])

struct place { char *exe; char *path; size_t len; int prefix; };
static struct place *places;
static size_t nplaces;
static FILE *logf;
static pid_t root_pid;
static unsigned long refused;

/* The filter: x86-64 calls of the table notify (open and openat only with a
 * write flag, open_by_handle_at likewise); a call of another ABI (32-bit
 * int 0x80, x32) always notifies and is refused as unseen. */
static int install_filter(void) {
  struct sock_filter f[256];
  unsigned n = 0;
#define ST(c, k) f[n++] = (struct sock_filter)BPF_STMT(c, k)
#define JP(c, k, t, e) f[n++] = (struct sock_filter)BPF_JUMP(c, k, t, e)
  ST(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch));
  JP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0);
  ST(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
  ST(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr));
  JP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1); /* x32 */
  ST(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
  for (size_t i = 0; i < NCALLS; i++) {
    if (calls[i].flag_arg < 0) {
      JP(BPF_JMP | BPF_JEQ | BPF_K, (unsigned)calls[i].nr, 0, 1);
      ST(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
    } else {
      /* nr matches: load the flags (low word), test, reload nr. */
      JP(BPF_JMP | BPF_JEQ | BPF_K, (unsigned)calls[i].nr, 0, 4);
      ST(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[calls[i].flag_arg]));
      JP(BPF_JMP | BPF_JSET | BPF_K, WRITE_FLAGS, 0, 1);
      ST(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
      ST(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    }
  }
  ST(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  struct sock_fprog prog = {.len = (unsigned short)n, .filter = f};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return (int)syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog);
}

static int send_fd(int sock, int fd) {
  char c = 0;
  struct iovec io = {.iov_base = &c, .iov_len = 1};
  union { struct cmsghdr h; char buf[CMSG_SPACE(sizeof(int))]; } u;
  struct msghdr m = {.msg_iov = &io, .msg_iovlen = 1, .msg_control = u.buf, .msg_controllen = sizeof u.buf};
  struct cmsghdr *cm = CMSG_FIRSTHDR(&m);
  cm->cmsg_level = SOL_SOCKET;
  cm->cmsg_type = SCM_RIGHTS;
  cm->cmsg_len = CMSG_LEN(sizeof(int));
  memcpy(CMSG_DATA(cm), &fd, sizeof fd);
  return sendmsg(sock, &m, 0) == 1 ? 0 : -1;
}

static int recv_fd(int sock) {
  char c;
  struct iovec io = {.iov_base = &c, .iov_len = 1};
  union { struct cmsghdr h; char buf[CMSG_SPACE(sizeof(int))]; } u;
  struct msghdr m = {.msg_iov = &io, .msg_iovlen = 1, .msg_control = u.buf, .msg_controllen = sizeof u.buf};
  if (recvmsg(sock, &m, 0) != 1) return -1;
  struct cmsghdr *cm = CMSG_FIRSTHDR(&m);
  if (!cm || cm->cmsg_type != SCM_RIGHTS) return -1;
  int fd;
  memcpy(&fd, CMSG_DATA(cm), sizeof fd);
  return fd;
}

/* Reads a NUL-ended string from the caller's memory. */
static int read_string(int mem, uint64_t addr, char *out, size_t cap) {
  size_t got = 0;
  while (got < cap - 1) {
    ssize_t r = pread(mem, out + got, cap - 1 - got < 256 ? cap - 1 - got : 256, (off_t)(addr + got));
    if (r <= 0) return -1;
    void *z = memchr(out + got, 0, (size_t)r);
    if (z) return 0;
    got += (size_t)r;
  }
  out[cap - 1] = 0;
  return 0;
}

static void readlink_or(const char *link, char *out, size_t cap, const char *fallback) {
  ssize_t r = readlink(link, out, cap - 1);
  if (r < 0) snprintf(out, cap, "%s", fallback);
  else out[r] = 0;
}

/* The path the caller names, made absolute from its own point of view:
 * a relative path joins the folder of dirfd (or the working folder);
 * /proc/self and /proc/thread-self become the caller's own. */
static void absolute(pid_t tid, int dirfd, const char *path, char *out, size_t cap) {
  char link[64], base[PATH_MAX];
  if (path[0] == '/') {
    if (strncmp(path, "/proc/self/", 11) == 0 || strcmp(path, "/proc/self") == 0) {
      char tgid[32] = "";
      char status[64];
      snprintf(status, sizeof status, "/proc/%d/status", tid);
      FILE *s = fopen(status, "r");
      if (s) {
        char line[256];
        while (fgets(line, sizeof line, s))
          if (sscanf(line, "Tgid: %31s", tgid) == 1) break;
        fclose(s);
      }
      snprintf(out, cap, "/proc/%s%s", tgid[0] ? tgid : "self", path + 10);
    } else if (strncmp(path, "/proc/thread-self", 17) == 0) {
      snprintf(out, cap, "/proc/%d/task/%d%s", tid, tid, path + 17);
    } else {
      snprintf(out, cap, "%s", path);
    }
    return;
  }
  if (dirfd == AT_FDCWD) snprintf(link, sizeof link, "/proc/%d/cwd", tid);
  else snprintf(link, sizeof link, "/proc/%d/fd/%d", tid, dirfd);
  readlink_or(link, base, sizeof base, "?");
  if (path[0] == 0) snprintf(out, cap, "%s", base);
  else snprintf(out, cap, "%.*s/%s", (int)(cap / 2), strcmp(base, "/") == 0 ? "" : base, path);
}

/* Resolves links as the kernel will: the folder always, the last component
 * only for a call that follows it, a dangling link too (an open that
 * creates makes the file the link names). */
static void resolve(const char *abs, int follow, char *out, size_t cap) {
  char cur[PATH_MAX], tmp[PATH_MAX];
  snprintf(cur, sizeof cur, "%s", abs);
  for (int hops = 0; follow && hops < 40; hops++) {
    struct stat st;
    if (lstat(cur, &st) != 0 || !S_ISLNK(st.st_mode)) break;
    ssize_t n = readlink(cur, tmp, sizeof tmp - 1);
    if (n < 0) break;
    tmp[n] = 0;
    if (tmp[0] == '/') {
      snprintf(cur, sizeof cur, "%s", tmp);
    } else {
      char *slash = strrchr(cur, '/');
      if (slash) slash[1] = 0;
      char joined[PATH_MAX];
      snprintf(joined, sizeof joined, "%.*s%s", (int)(sizeof joined / 2), cur, tmp);
      snprintf(cur, sizeof cur, "%s", joined);
    }
  }
  char dir[PATH_MAX];
  snprintf(dir, sizeof dir, "%s", cur);
  size_t l = strlen(dir);
  while (l > 1 && dir[l - 1] == '/') dir[--l] = 0;
  char *slash = strrchr(dir, '/');
  const char *name = slash ? slash + 1 : dir;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || (follow && realpath(cur, tmp))) {
    if (realpath(cur, tmp)) { snprintf(out, cap, "%s", tmp); return; }
  }
  if (slash) {
    *slash = 0;
    const char *d = dir[0] ? dir : "/";
    if (realpath(d, tmp)) {
      snprintf(out, cap, "%.*s/%s", (int)(cap / 2), strcmp(tmp, "/") == 0 ? "" : tmp, name);
      return;
    }
  }
  snprintf(out, cap, "%s", cur); /* a folder that is not there: as written */
}

/* The test a process belongs to: the command line of its ancestor that the
 * witnessed command started directly (CTest runs each test so). */
static void test_of(pid_t pid, char *out, size_t cap) {
  pid_t p = pid, below = pid;
  for (int depth = 0; depth < 64 && p > 1 && p != root_pid; depth++) {
    char stat[64], buf[512];
    snprintf(stat, sizeof stat, "/proc/%d/stat", p);
    int fd = open(stat, O_RDONLY);
    if (fd < 0) break;
    ssize_t r = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (r <= 0) break;
    buf[r] = 0;
    char *e = strrchr(buf, ')');
    pid_t pp;
    if (!e || sscanf(e + 2, "%*c %d", &pp) != 1) break;
    below = p;
    p = pp;
  }
  if (p != root_pid) below = pid;
  char cmd[64];
  snprintf(cmd, sizeof cmd, "/proc/%d/cmdline", below);
  int fd = open(cmd, O_RDONLY);
  ssize_t r = fd >= 0 ? read(fd, out, cap - 1) : -1;
  if (fd >= 0) close(fd);
  if (r <= 0) { snprintf(out, cap, "pid %d", pid); return; }
  for (ssize_t i = 0; i < r; i++)
    if (out[i] == 0 || out[i] == '\t' || out[i] == '\n') out[i] = ' ';
  out[r] = 0;
  while (r > 0 && out[r - 1] == ' ') out[--r] = 0;
}

/* Whether a place allows the path: places of any program first (no more
 * is read about the caller then), then those of the caller's program. */
static int allowed_to(const char *path, const char *exe_name) {
  for (size_t i = 0; i < nplaces; i++) {
    const struct place *p = &places[i];
    if ((p->exe == NULL) != (exe_name == NULL)) continue;
    if (p->exe && strcmp(p->exe, exe_name) != 0) continue;
    if (p->prefix) {
      if (strncmp(path, p->path, p->len) == 0) return 1;
    } else if (strncmp(path, p->path, p->len) == 0 &&
               (path[p->len] == 0 || path[p->len] == '/' || p->path[p->len - 1] == '/')) {
      return 1;
    }
  }
  return 0;
}

static void record_as(pid_t tid, const char *call, const char *path, const char *why);

static void record(pid_t tid, const char *call, const char *path) { record_as(tid, call, path, NULL); }

/* `why`: refused wherever the path lies (a file with other names). */
static void record_as(pid_t tid, const char *call, const char *path, const char *why) {
  if (path && !why && allowed_to(path, NULL)) {
    fprintf(logf, "ALLOWED\t%s\t%s\n", call, path);
    return;
  }
  char link[64], exe[PATH_MAX];
  snprintf(link, sizeof link, "/proc/%d/exe", tid);
  readlink_or(link, exe, sizeof exe, "?");
  const char *exe_name = strrchr(exe, '/');
  exe_name = exe_name ? exe_name + 1 : exe;
  if (path && !why && allowed_to(path, exe_name)) {
    fprintf(logf, "ALLOWED\t%s\t%s\t%s\n", call, path, exe);
    return;
  }
  char test[1024];
  test_of(tid, test, sizeof test);
  fprintf(logf, "REFUSED\t%s\t%s%s%s\t%s\t%s\n", call, path ? path : "(no path)", why ? " " : "", why ? why : "", exe,
          test);
  /* Each refused change is in the log; the first hundred are told here. */
  if (++refused > 100) return;
  fprintf(stderr, "write-witness: %s %s%s%s outside the places a test may write (program %s, test: %s)\n", call,
          path ? path : "(a file it cannot name)", why ? " " : "", why ? why : "", exe, test);
}

static void handle(int listener, struct seccomp_notif *req, struct seccomp_notif_resp *resp) {
  const struct seccomp_data *d = &req->data;
  pid_t tid = (pid_t)req->pid;
  char mempath[64];
  snprintf(mempath, sizeof mempath, "/proc/%d/mem", tid);
  int mem = open(mempath, O_RDONLY | O_CLOEXEC);
  const struct call *c = NULL;
  if (d->arch == AUDIT_ARCH_X86_64 && d->nr < 0x40000000)
    for (size_t i = 0; i < NCALLS; i++)
      if (calls[i].nr == d->nr) c = &calls[i];
  char raw[PATH_MAX], abs[PATH_MAX], res[PATH_MAX];
  if (!c) {
    char what[64];
    snprintf(what, sizeof what, "system call %d of another ABI", d->nr);
    record(tid, what, NULL);
  } else if (c->how == ALWAYS_BAD) {
    record(tid, c->name, NULL);
  } else if (c->how == FD_ONLY) {
    char link[64];
    snprintf(link, sizeof link, "/proc/%d/fd/%d", tid, (int)d->args[c->arg]);
    readlink_or(link, res, sizeof res, "(a closed descriptor)");
    /* Pipes, sockets and memory files name no file. */
    if (strncmp(res, "/memfd:", 7) == 0 || (res[0] != '/' && strchr(res, ':') != NULL)) goto done;
    record(tid, c->name, res[0] == '/' ? res : NULL);
  } else if (c->how == UNIX_BIND) {
    struct sockaddr_un sa;
    memset(&sa, 0, sizeof sa);
    size_t len = (size_t)d->args[2] < sizeof sa ? (size_t)d->args[2] : sizeof sa;
    if (mem >= 0 && pread(mem, &sa, len, (off_t)d->args[1]) > 2 && sa.sun_family == AF_UNIX && sa.sun_path[0]) {
      sa.sun_path[sizeof sa.sun_path - 1] = 0;
      absolute(tid, AT_FDCWD, sa.sun_path, abs, sizeof abs);
      resolve(abs, 0, res, sizeof res);
      record(tid, c->name, res);
    }
  } else {
    int follow = c->follow;
    if (c->how == OPENAT2) {
      struct open_how how;
      memset(&how, 0, sizeof how);
      if (mem < 0 || pread(mem, &how, sizeof how, (off_t)d->args[2]) < (ssize_t)sizeof(uint64_t)) {
        record(tid, c->name, NULL);
        goto done;
      }
      if (!(how.flags & WRITE_FLAGS)) goto done;
      if (how.flags & O_NOFOLLOW) follow = 0;
    }
    if (c->flag_arg >= 0 && (d->args[c->flag_arg] & O_NOFOLLOW)) follow = 0;
    if (c->nofollow_flag_arg >= 0 && (d->args[c->nofollow_flag_arg] & AT_SYMLINK_NOFOLLOW)) follow = 0;
    /* The paths this call changes: two for a rename (both ends). */
    int argpos[2] = {c->arg, -1};
    int nr = d->nr;
    if (nr == __NR_rename) argpos[1] = 1;
    if (nr == __NR_renameat || nr == __NR_renameat2) argpos[1] = 2;
    int is_dirfd = c->how == DIRFD_PATH || c->how == OPENAT2;
    for (int k = 0; k < 2 && argpos[k] >= 0; k++) {
      int a = argpos[k];
      int dirfd = is_dirfd ? (int)d->args[a] : AT_FDCWD;
      uint64_t addr = is_dirfd ? d->args[a + 1] : d->args[a];
      if (mem < 0 || (addr == 0 && is_dirfd)) {
        raw[0] = 0; /* utimensat(fd, NULL): the descriptor's file */
      } else if (read_string(mem, addr, raw, sizeof raw) != 0) {
        record(tid, c->name, NULL);
        continue;
      }
      absolute(tid, dirfd, raw, abs, sizeof abs);
      resolve(abs, follow, res, sizeof res);
      /* A call that cannot change anything is no change: a folder, link or
       * node made where a name already stands, a name removed or renamed
       * that is not there, a file made in a folder that is not there. */
      struct stat st;
      const int there = lstat(res, &st) == 0;
      const int makes = nr == __NR_mkdir || nr == __NR_mkdirat || nr == __NR_mknod || nr == __NR_mknodat ||
                        nr == __NR_symlink || nr == __NR_symlinkat || nr == __NR_link || nr == __NR_linkat;
      const int removes = nr == __NR_unlink || nr == __NR_unlinkat || nr == __NR_rmdir ||
                          ((nr == __NR_rename || nr == __NR_renameat || nr == __NR_renameat2) && k == 0);
      if ((makes && there) || (removes && !there)) {
        if (removes) break; /* a rename of nothing renames nothing */
        continue;
      }
      if (!there && !makes && !removes) {
        char parent[PATH_MAX];
        snprintf(parent, sizeof parent, "%s", res);
        char *slash = strrchr(parent, '/');
        if (slash && slash != parent) *slash = 0;
        if (slash && stat(parent, &st) != 0) continue;
      }
      /* A file with other names (hard links) changes under all of them, and
       * they may lie anywhere: opening one for writing, or truncating it,
       * is refused wherever this name lies. */
      const int opens = nr == __NR_open || nr == __NR_openat || nr == __NR_openat2 || nr == __NR_creat ||
                        nr == __NR_truncate;
      if (opens && there && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        char why[96];
        snprintf(why, sizeof why, "(a file with %lu names: the others change too)", (unsigned long)st.st_nlink);
        record_as(tid, c->name, res, why);
        continue;
      }
      /* A file made with O_TMPFILE has no name until it is linked. */
      if ((nr == __NR_open || nr == __NR_openat) && (d->args[c->flag_arg] & TMPFILE_BIT)) {
        char what[PATH_MAX + 16];
        snprintf(what, sizeof what, "%s/(unnamed)", res);
        record(tid, c->name, what);
      } else {
        record(tid, c->name, res);
      }
    }
  }
done:
  if (mem >= 0) close(mem);
  memset(resp, 0, sizeof *resp);
  resp->id = req->id;
  resp->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
  /* The caller may be gone (killed in the call): nothing to answer then. */
  (void)ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, resp);
}

static void add_place(char *spec) {
  places = realloc(places, (nplaces + 1) * sizeof *places);
  struct place *p = &places[nplaces++];
  char *eq = strchr(spec, '=');
  p->exe = NULL;
  if (eq && spec[0] != '/') { *eq = 0; p->exe = spec; spec = eq + 1; }
  char tmp[PATH_MAX];
  /* NAME* is every path whose name starts so (a temporary folder's
   * pattern); a place that exists is taken as the kernel names it (links
   * resolved). */
  size_t l = strlen(spec);
  p->prefix = l > 0 && spec[l - 1] == '*';
  if (p->prefix) spec[l - 1] = 0;
  if (p->prefix) {
    char *slash = strrchr(spec, '/');
    if (slash && slash != spec) {
      *slash = 0;
      const char *dir = realpath(spec, tmp) ? tmp : spec;
      char joined[PATH_MAX];
      snprintf(joined, sizeof joined, "%s/%s", strcmp(dir, "/") == 0 ? "" : dir, slash + 1);
      p->path = strdup(joined);
    } else {
      p->path = strdup(spec);
    }
  } else {
    p->path = strdup(realpath(spec, tmp) ? tmp : spec);
  }
  p->len = strlen(p->path);
  while (!p->prefix && p->len > 1 && p->path[p->len - 1] == '/') p->path[--p->len] = 0;
}

int main(int argc, char **argv) {
  const char *log_path = NULL;
  int i = 1;
  for (; i < argc; i++) {
    if (strcmp(argv[i], "--") == 0) { i++; break; }
    if (strcmp(argv[i], "--log") == 0 && i + 1 < argc) log_path = argv[++i];
    else if (strcmp(argv[i], "--allow") == 0 && i + 1 < argc) add_place(argv[++i]);
    else if (strcmp(argv[i], "--allow-exe") == 0 && i + 1 < argc) add_place(argv[++i]);
    else { fprintf(stderr, "write-witness: unknown argument %s\n", argv[i]); return 2; }
  }
  if (!log_path || i >= argc) {
    fprintf(stderr, "usage: write-witness --log FILE [--allow PREFIX]... [--allow-exe NAME=PREFIX]... -- COMMAND [ARG]...\n");
    return 2;
  }
  logf = fopen(log_path, "w");
  if (!logf) { perror(log_path); return 2; }
  setvbuf(logf, NULL, _IOLBF, 0);
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) { perror("socketpair"); return 2; }
  pid_t child = fork();
  if (child < 0) { perror("fork"); return 2; }
  if (child == 0) {
    close(sv[0]);
    int listener = install_filter();
    if (listener < 0) { perror("write-witness: seccomp"); _exit(2); }
    if (send_fd(sv[1], listener) != 0) _exit(2);
    close(listener);
    char ack;
    if (read(sv[1], &ack, 1) != 1) _exit(2);
    close(sv[1]);
    execvp(argv[i], argv + i);
    fprintf(stderr, "write-witness: %s: %s\n", argv[i], strerror(errno));
    _exit(127);
  }
  root_pid = child;
  close(sv[1]);
  int listener = recv_fd(sv[0]);
  if (listener < 0) {
    fprintf(stderr, "write-witness: the kernel refused the filter (seccomp user notification)\n");
    waitpid(child, NULL, 0);
    return 2;
  }
  if (write(sv[0], "g", 1) != 1) return 2;
  close(sv[0]);
  /* The witness itself must not be stopped by a terminal or a CTest timeout
   * before its child: signals go to the command. */
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  struct seccomp_notif_sizes sizes;
  if (syscall(__NR_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) { perror("seccomp sizes"); return 2; }
  struct seccomp_notif *req = calloc(1, sizes.seccomp_notif > sizeof *req ? sizes.seccomp_notif : sizeof *req);
  struct seccomp_notif_resp *resp =
      calloc(1, sizes.seccomp_notif_resp > sizeof *resp ? sizes.seccomp_notif_resp : sizeof *resp);
  int status = 0, child_done = 0;
  /* The command's end wakes the loop at once (a descriptor for the process),
   * then what its last processes still ask is answered until 100 ms pass
   * without a call or none of them is left. */
  int pidfd = (int)syscall(SYS_pidfd_open, child, 0);
  for (;;) {
    struct pollfd pfd[2] = {{.fd = listener, .events = POLLIN}, {.fd = child_done ? -1 : pidfd, .events = POLLIN}};
    int r = poll(pfd, 2, child_done ? 100 : (pidfd < 0 ? 100 : -1));
    if (r < 0 && errno == EINTR) continue;
    if (r > 0 && (pfd[0].revents & POLLIN)) {
      memset(req, 0, sizes.seccomp_notif);
      if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, req) == 0) handle(listener, req, resp);
      continue;
    }
    if (r > 0 && (pfd[0].revents & (POLLHUP | POLLERR))) break; /* no process holds the filter any more */
    if (!child_done) {
      if (waitpid(child, &status, WNOHANG) == child) child_done = 1;
    } else if (r == 0) {
      break;
    }
  }
  if (!child_done) waitpid(child, &status, 0);
  fclose(logf);
  int rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (refused) {
    fprintf(stderr, "write-witness: %lu change(s) outside the places a test may write; %s listed above, every one in %s\n",
            refused, refused > 100 ? "the first 100 are" : "each is", log_path);
    if (rc == 0) rc = 97;
  }
  return rc;
}
