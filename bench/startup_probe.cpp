// SPDX-License-Identifier: MIT
// startup-probe: starts a program on the current X display and measures the time from the
// process start to the first pixel of its main window that differs from the empty window, and
// the program's peak resident memory.
//
//   startup-probe [--settle SECONDS] [--timeout SECONDS] -- PROGRAM [ARG ...]
//
// Prints one line: "first_paint_ms=12.3 cpu_ms=10.2 peak_rss_kb=45678 window=0x400001
// size=564x334", cpu_ms being the CPU time the program had used when its first paint was seen.
// Exit status 0 on success, 1 when no window was painted in time or the program ended first.
//
// How the empty window is told from a painted one: the probe paints the root window one solid
// colour before the start. A new top-level window is "empty" while all of its pixels have one
// colour: the root showing through a window without background, or the background colour the
// X server fills in on mapping. A toolkit's first frame always has text and frames in it, so
// the first image that is not one colour is the first paint. Windows smaller than 100 x 50
// (toolkit helpers, tooltips) are not taken for the main window.
//
// After the first paint the program runs on for --settle seconds (default 1), so that work it
// does right after showing its window counts toward its peak memory; then it gets SIGTERM
// (SIGKILL after 3 s); once it has been waited for, its peak resident set comes from
// getrusage(RUSAGE_CHILDREN).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1.0e6;
}

// Windows can vanish between an event and the request about them; such errors are expected.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

struct Candidate
{
    Window window;
};

bool isUniform(XImage *image)
{
    if (image->bits_per_pixel == 32) {
        // The usual depth-24 layout: read the rows directly, which is many times faster.
        const auto *row0 = reinterpret_cast<const uint32_t *>(image->data);
        const uint32_t first = row0[0] & 0xFFFFFFu;
        for (int y = 0; y < image->height; ++y) {
            const auto *row =
                reinterpret_cast<const uint32_t *>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x) {
                if ((row[x] & 0xFFFFFFu) != first)
                    return false;
            }
        }
        return true;
    }
    const unsigned long first = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            if ((XGetPixel(image, x, y) & 0xFFFFFFul) != first)
                return false;
        }
    }
    return true;
}

// CPU time the process has run so far, all its threads together, from the scheduler's
// nanosecond counters. Unlike the wall-clock time it hardly depends on what else the machine
// is doing, so it tells a program's own start-up cost on a busy machine.
double cpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return -1.0;
    double total = 0.0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double runNs = 0.0;
        if (stat >> runNs)
            total += runNs / 1.0e6;
    }
    closedir(dir);
    return total;
}

int usage()
{
    std::fprintf(
        stderr,
        "usage: startup-probe [--settle SECONDS] [--timeout SECONDS] -- PROGRAM [ARG ...]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    double settleSeconds = 1.0;
    double timeoutSeconds = 20.0;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--settle" && i + 1 < argc)
            settleSeconds = std::atof(argv[++i]);
        else if (arg == "--timeout" && i + 1 < argc)
            timeoutSeconds = std::atof(argv[++i]);
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    char **program = argv + i;

    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup-probe: cannot open the X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreXErrors);
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);

    // A solid root, so that a window without background starts out as one colour.
    XColor magenta{};
    magenta.red = 0xFFFF;
    magenta.green = 0;
    magenta.blue = 0xFFFF;
    magenta.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, screen), &magenta);
    XSetWindowBackground(display, root, magenta.pixel);
    XClearWindow(display, root);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("startup-probe: fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(program[0], program);
        std::fprintf(stderr, "startup-probe: cannot run %s: %s\n", program[0],
                     std::strerror(errno));
        _exit(127);
    }

    std::vector<Candidate> candidates;
    double firstPaint = -1.0;
    double firstPaintCpu = -1.0;
    Window painted = 0;
    int paintedWidth = 0;
    int paintedHeight = 0;
    bool exited = false;
    int status = 0;
    rusage usage{};

    while (firstPaint < 0.0) {
        if (nowMs() - start > timeoutSeconds * 1000.0)
            break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root &&
                !event.xmap.override_redirect) {
                candidates.push_back({event.xmap.window});
            }
        }
        for (const Candidate &candidate : candidates) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, candidate.window, &attributes))
                continue;
            if (attributes.map_state != IsViewable || attributes.c_class != InputOutput ||
                attributes.width < 100 || attributes.height < 50)
                continue;
            XImage *image = XGetImage(display, candidate.window, 0, 0, attributes.width,
                                      attributes.height, AllPlanes, ZPixmap);
            if (image == nullptr)
                continue;
            const bool uniform = isUniform(image);
            XDestroyImage(image);
            if (!uniform) {
                firstPaint = nowMs() - start;
                firstPaintCpu = cpuMs(pid);
                painted = candidate.window;
                paintedWidth = attributes.width;
                paintedHeight = attributes.height;
                break;
            }
        }
        if (firstPaint >= 0.0)
            break;
        // Sleep until the next X event or for 1 ms, whichever comes first.
        const int fd = ConnectionNumber(display);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval wait{0, 1000};
        select(fd + 1, &fds, nullptr, nullptr, &wait);
    }

    if (!exited) {
        if (firstPaint >= 0.0)
            usleep(useconds_t(settleSeconds * 1.0e6));
        kill(pid, SIGTERM);
        const double termAt = nowMs();
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (nowMs() - termAt > 3000.0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(10000);
        }
    }
    getrusage(RUSAGE_CHILDREN, &usage);
    XCloseDisplay(display);

    if (firstPaint < 0.0) {
        std::fprintf(stderr, "startup-probe: %s\n",
                     exited ? "the program ended before painting a window"
                            : "no window was painted in time");
        std::printf("first_paint_ms=NA cpu_ms=NA peak_rss_kb=%ld window=none size=0x0\n",
                    usage.ru_maxrss);
        return 1;
    }
    std::printf("first_paint_ms=%.1f cpu_ms=%.1f peak_rss_kb=%ld window=0x%lx size=%dx%d\n",
                firstPaint, firstPaintCpu, usage.ru_maxrss, painted, paintedWidth, paintedHeight);
    return 0;
}
