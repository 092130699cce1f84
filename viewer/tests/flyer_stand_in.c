/* Stands in for a flyer the tests start: writes the device and inode of the file it runs from
 * to ran.txt in its working folder, so a test sees which file ran, and where. */
#include <stdio.h>
#include <sys/stat.h>

int main(void) {
    struct stat self;
    if (stat("/proc/self/exe", &self) != 0) return 1;
    FILE* out = fopen("ran.txt.part", "w");
    if (!out) return 1;
    fprintf(out, "%llu %llu\n", (unsigned long long)self.st_dev, (unsigned long long)self.st_ino);
    if (fclose(out) != 0) return 1;
    return rename("ran.txt.part", "ran.txt") == 0 ? 0 : 1;
}
