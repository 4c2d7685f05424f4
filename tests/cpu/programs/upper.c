/* A filter through the C library of bcc: standard input upper-cased onto standard output. */
#include <stdio.h>
int main() {
    int c;
    while ((c = getchar()) != EOF) putchar(c >= 'a' && c <= 'z' ? c - 32 : c);
    return 0;
}
