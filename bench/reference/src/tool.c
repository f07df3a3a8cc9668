/* A small command-line program of the usual shape: argument parsing, a file
   read, a table lookup and formatted output, so that compilers emit their
   common entry and library code around it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char *const kNames[] = {"zero", "one", "two", "three", "four"};

static unsigned checksum(const unsigned char *bytes, size_t size) {
    unsigned sum = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        sum = (sum ^ bytes[i]) * 16777619u;
    }
    return sum;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    FILE *file = fopen(argv[1], "rb");
    if (file == NULL) {
        perror(argv[1]);
        return 1;
    }
    unsigned char buffer[4096];
    size_t got = fread(buffer, 1, sizeof buffer, file);
    fclose(file);
    printf("%s: %zu bytes, checksum %08x, %s\n", argv[1], got, checksum(buffer, got),
           kNames[got % 5]);
    return strcmp(argv[1], "-") == 0 ? 3 : 0;
}
