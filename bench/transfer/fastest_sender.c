/* The fastest possible sender of a frame, the yardstick of the desktop benchmark: for each
 * byte it sleeps the write pacing, writes the byte and reads its two reply bytes, with nothing
 * else in the way (no event loop, no windows, no timers).
 *
 *   zor-fastest-sender [-p PACING_MS] [-g GAP_MS] [-l LIMIT_MS] DEVICE FRAME_HEX...
 *
 * Before each frame it waits GAP_MS of silence (the meter takes the next byte as a new
 * command) and drops what was received. Per frame it prints one line:
 *   frame N bytes K exchange_ms T per_byte_ms P wait_mean_ms W wait_max_ms X
 *   answer_mean_ms A answer_max_ms Y ok|failed
 * exchange_ms runs from the start of the first byte's pacing until its last reply byte, as the
 * program's transfer phase does; a byte's wait is its pacing (previous reply until its write),
 * its answer from its write until its second reply byte; per byte = wait mean + answer mean.
 * Exit status 0 when every frame was answered. */

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { kRepliesPerByte = 2, kMaxFrame = 256 };

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleepMs(double ms)
{
    struct timespec t = {(time_t)(ms / 1e3), (long)((ms - (time_t)(ms / 1e3) * 1e3) * 1e6)};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

static void meanAndMax(const double *v, int n, double *mean, double *max)
{
    double sum = 0;
    *max = 0;
    for (int k = 0; k < n; ++k) {
        sum += v[k];
        if (v[k] > *max) *max = v[k];
    }
    *mean = n > 0 ? sum / n : 0;
}

/* Parses a frame of hex digit pairs; its length, -1 when it is no such frame. */
static int parseFrame(const char *hex, unsigned char *frame)
{
    const size_t len = strlen(hex);
    if (len == 0 || len % 2 != 0 || len / 2 > kMaxFrame) return -1;
    for (size_t i = 0; i < len; i += 2) {
        unsigned value;
        char pair[3] = {hex[i], hex[i + 1], 0};
        char *end;
        value = (unsigned)strtoul(pair, &end, 16);
        if (*end != 0) return -1;
        frame[i / 2] = (unsigned char)value;
    }
    return (int)(len / 2);
}

/* Reads one byte within limitMs; 0 when it came, -1 when not. */
static int readReply(int fd, double limitMs)
{
    const double deadline = nowMs() + limitMs;
    for (;;) {
        unsigned char byte;
        const ssize_t n = read(fd, &byte, 1);
        if (n == 1) return 0;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return -1;
        const double left = deadline - nowMs();
        if (left <= 0) return -1;
        struct pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, (int)left + 1);
    }
}

static int sendFrame(int fd, int number, const unsigned char *frame, int bytes, double pacingMs,
                     double limitMs)
{
    double waits[kMaxFrame], answers[kMaxFrame];
    int answered = 0;
    const double begun = nowMs();
    double lastReply = begun;
    for (int k = 0; k < bytes; ++k) {
        sleepMs(pacingMs);
        const double written = nowMs();
        if (write(fd, &frame[k], 1) != 1) break;
        int replies = 0;
        while (replies < kRepliesPerByte && readReply(fd, limitMs) == 0)
            ++replies;
        if (replies < kRepliesPerByte) break;
        const double replied = nowMs();
        waits[k] = written - lastReply;
        answers[k] = replied - written;
        lastReply = replied;
        answered = k + 1;
    }
    const double exchangeMs = lastReply - begun;
    const int ok = answered == bytes;
    double waitMean, waitMax, answerMean, answerMax;
    meanAndMax(waits, answered, &waitMean, &waitMax);
    meanAndMax(answers, answered, &answerMean, &answerMax);
    printf("frame %d bytes %d exchange_ms %.3f per_byte_ms %.4f wait_mean_ms %.4f wait_max_ms %.3f "
           "answer_mean_ms %.4f answer_max_ms %.3f %s\n",
           number, bytes, exchangeMs, answered > 0 ? exchangeMs / answered : 0.0, waitMean,
           waitMax, answerMean, answerMax, ok ? "ok" : "failed");
    fflush(stdout);
    return ok ? 0 : -1;
}

int main(int argc, char **argv)
{
    double pacingMs = 30, gapMs = 2000, limitMs = 500;
    int option;
    while ((option = getopt(argc, argv, "p:g:l:")) != -1) {
        switch (option) {
        case 'p': pacingMs = atof(optarg); break;
        case 'g': gapMs = atof(optarg); break;
        case 'l': limitMs = atof(optarg); break;
        default: optind = argc + 1;
        }
    }
    if (optind + 2 > argc) {
        fprintf(stderr, "usage: %s [-p PACING_MS] [-g GAP_MS] [-l LIMIT_MS] DEVICE FRAME_HEX...\n",
                argv[0]);
        return 2;
    }
    const char *device = argv[optind];
    const int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "%s: %s\n", device, strerror(errno));
        return 1;
    }
    struct termios raw;
    if (tcgetattr(fd, &raw) == 0) {
        cfmakeraw(&raw);
        cfsetispeed(&raw, B9600);
        cfsetospeed(&raw, B9600);
        tcsetattr(fd, TCSANOW, &raw);
    }
    int failures = 0;
    for (int i = optind + 1; i < argc; ++i) {
        unsigned char frame[kMaxFrame];
        const int bytes = parseFrame(argv[i], frame);
        if (bytes < 0) {
            fprintf(stderr, "not a frame of hex digit pairs (at most %d bytes): %s\n", kMaxFrame,
                    argv[i]);
            close(fd);
            return 2;
        }
        sleepMs(gapMs);
        tcflush(fd, TCIFLUSH);
        if (sendFrame(fd, i - optind, frame, bytes, pacingMs, limitMs) != 0) ++failures;
    }
    close(fd);
    return failures == 0 ? 0 : 1;
}
