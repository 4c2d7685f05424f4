/* Files through the C library of bcc: writes a file with a few records, reads it back,
   appends, and reports what it saw; memory from malloc in between. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
int main(argc, argv) int argc; char **argv; {
    FILE *f; char line[80]; int i, n = 0; char *p[8]; long at;
    f = fopen("RECORDS.TXT", "w");
    if (!f) { printf("cannot create\n"); return 1; }
    for (i = 0; i < 5; ++i) fprintf(f, "record %d of %s\n", i, argc > 1 ? argv[1] : "none");
    fclose(f);
    f = fopen("RECORDS.TXT", "r");
    while (fgets(line, sizeof line, f)) { ++n; fputs(line, stdout); }
    fclose(f);
    printf("%d lines\n", n);
    for (i = 0; i < 8; ++i) { p[i] = malloc(1000); if (p[i]) memset(p[i], i, 1000); }
    for (i = 0; i < 8; ++i) printf("%c", p[i] && p[i][999] == i ? 'y' : 'n');
    printf("\n");
    for (i = 0; i < 8; ++i) free(p[i]);
    f = fopen("MISSING.TXT", "r");
    printf("missing %s\n", f ? "opened" : "refused");
    return 3;
}
