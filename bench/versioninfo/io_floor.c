/* The I/O floor under any version reader: per file, open, two 4 KB reads, close; nothing parsed.
 * scripts/bench-versioninfo runs it, as a whole process, over the files the readers read.
 *   io_floor FILE...
 * Prints the number of files opened and bytes read, so the reads cannot be left out. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  char buffer[4096];
  long files = 0;
  long long bytes = 0;
  for (int i = 1; i < argc; ++i) {
    int file = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (file < 0) continue;
    ++files;
    for (int piece = 0; piece < 2; ++piece) {
      ssize_t got = pread(file, buffer, sizeof buffer, (off_t)piece * (off_t)sizeof buffer);
      if (got > 0) bytes += got;
    }
    close(file);
  }
  printf("files=%ld bytes=%lld\n", files, bytes);
  return 0;
}
