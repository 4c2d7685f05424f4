/* A very small BASIC read from standard input: numbered lines are kept, RUN runs them.
 * PRINT "text" or PRINT a variable, LET V=n, LET V=V+n, IF V<n GOTO line, GOTO line, END.
 * The exit code is the number of statements run. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#define MAXL 40
int num[MAXL]; char text[MAXL][60]; int n = 0; int vars[26];
int find(line) int line; { int i; for (i = 0; i < n; ++i) if (num[i] == line) return i; return -1; }
int run() {
    int pc = 0, steps = 0; char *s; int v;
    while (pc >= 0 && pc < n && steps < 1000) {
        s = text[pc]; ++steps; ++pc;
        if (strncmp(s, "PRINT \"", 7) == 0) { s += 7; while (*s && *s != '"') putchar(*s++); putchar('\n'); }
        else if (strncmp(s, "PRINT ", 6) == 0) printf("%d\n", vars[s[6] - 'A']);
        else if (strncmp(s, "LET ", 4) == 0) {
            v = s[4] - 'A'; s += 6;
            if (*s >= 'A' && *s <= 'Z') { vars[v] = vars[*s - 'A'] + atoi(s + 2); } else vars[v] = atoi(s);
        }
        else if (strncmp(s, "IF ", 3) == 0) { if (vars[s[3] - 'A'] < atoi(s + 5)) { s = strstr(s, "GOTO "); pc = find(atoi(s + 5)); } }
        else if (strncmp(s, "GOTO ", 5) == 0) pc = find(atoi(s + 5));
        else if (strncmp(s, "END", 3) == 0) break;
        else { printf("?SYNTAX ERROR IN %s\n", s); break; }
    }
    return steps;
}
int main() {
    char line[80]; char *s; int len;
    while (fgets(line, sizeof line, stdin)) {
        len = strlen(line);
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
        if (strcmp(line, "RUN") == 0) return run();
        if (line[0] >= '0' && line[0] <= '9' && n < MAXL) {
            num[n] = atoi(line); s = strchr(line, ' ');
            strcpy(text[n++], s ? s + 1 : "");
        }
    }
    printf("no RUN\n");
    return 255;
}
