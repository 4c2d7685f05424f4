/* A small chess engine for the benchmarks: its reply to 1. e4, found by an alpha-beta search
   of as many plies as the first argument says (4 when it says nothing), on material and a
   little position. No castling or en passant; pawns promote to queens. Public domain. */
#include <stdio.h>
#include <stdlib.h>

#define BLACK 8
#define KING 6

typedef struct {
    int from, to;
} Move;

static int board[128];
static int value[7] = {0, 100, 320, 330, 500, 900, 0};
static int knight[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
static int around[8] = {-17, -16, -15, -1, 1, 15, 16, 17};
static int diagonal[4] = {-17, -15, 15, 17};
static int straight[4] = {-16, -1, 1, 16};
static int back[8] = {4, 2, 3, 5, 6, 3, 2, 4};
static long positions;
static Move best;

static int add(moves, n, from, to) Move *moves; int n, from, to; {
    moves[n].from = from;
    moves[n].to = to;
    return n + 1;
}

/* The moves of side (0 or BLACK), captures first. */
static int generate(side, moves) int side; Move *moves; {
    int n = 0, sq, piece, kind, i, to, step, count;
    Move quiet[128];
    int q = 0;
    for (sq = 0; sq < 128; ++sq) {
        piece = board[sq];
        if ((sq & 0x88) || !piece || (piece & BLACK) != side) continue;
        kind = piece & 7;
        if (kind == 1) {
            step = side ? -16 : 16;
            to = sq + step;
            if (!(to & 0x88) && !board[to]) {
                q = add(quiet, q, sq, to);
                if ((side ? sq >> 4 == 6 : sq >> 4 == 1) && !board[to + step])
                    q = add(quiet, q, sq, to + step);
            }
            for (i = -1; i <= 1; i += 2) {
                to = sq + step + i;
                if (!(to & 0x88) && board[to] && (board[to] & BLACK) != side)
                    n = add(moves, n, sq, to);
            }
            continue;
        }
        count = kind == 3 || kind == 4 ? 4 : 8;
        for (i = 0; i < count; ++i) {
            step = kind == 2   ? knight[i]
                   : kind == 3 ? diagonal[i]
                   : kind == 4 ? straight[i]
                               : around[i];
            to = sq;
            for (;;) {
                to += step;
                if (to & 0x88) break;
                if (board[to]) {
                    if ((board[to] & BLACK) != side) n = add(moves, n, sq, to);
                    break;
                }
                q = add(quiet, q, sq, to);
                if (kind == 2 || kind == KING) break;
            }
        }
    }
    for (i = 0; i < q; ++i) moves[n++] = quiet[i];
    return n;
}

static int evaluate(side) int side; {
    int sq, piece, kind, score = 0, v, file, rank;
    for (sq = 0; sq < 128; ++sq) {
        piece = board[sq];
        if ((sq & 0x88) || !piece) continue;
        kind = piece & 7;
        file = sq & 7;
        rank = sq >> 4;
        v = value[kind];
        if (kind == 2 || kind == 3) v += 12 - 3 * (abs(2 * file - 7) + abs(2 * rank - 7)) / 2;
        if (kind == 1) v += 6 * (piece & BLACK ? 6 - rank : rank - 1) - 4 * abs(2 * file - 7) / 2;
        score += piece & BLACK ? -v : v;
    }
    return side ? -score : score;
}

static int search(side, depth, alpha, beta, root) int side, depth, alpha, beta, root; {
    Move moves[128];
    int n, i, score, top = -30000, taken, moved;
    ++positions;
    if (depth == 0) return evaluate(side);
    n = generate(side, moves);
    for (i = 0; i < n; ++i)
        if ((board[moves[i].to] & 7) == KING) return 29000 + depth;
    for (i = 0; i < n; ++i) {
        taken = board[moves[i].to];
        moved = board[moves[i].from];
        board[moves[i].to] = moved;
        board[moves[i].from] = 0;
        if ((moved & 7) == 1 && (moves[i].to >> 4 == 0 || moves[i].to >> 4 == 7))
            board[moves[i].to] = (moved & BLACK) | 5;
        score = -search(side ^ BLACK, depth - 1, -beta, -alpha, 0);
        board[moves[i].from] = moved;
        board[moves[i].to] = taken;
        if (score > top) {
            top = score;
            if (root) best = moves[i];
            if (top > alpha) alpha = top;
            if (alpha >= beta) break;
        }
    }
    return top;
}

int main(argc, argv) int argc; char **argv; {
    int file, score, depth = argc > 1 ? atoi(argv[1]) : 4;
    for (file = 0; file < 8; ++file) {
        board[file] = back[file];
        board[16 + file] = 1;
        board[96 + file] = BLACK | 1;
        board[112 + file] = BLACK | back[file];
    }
    board[0x14] = 0;
    board[0x34] = 1;
    score = search(BLACK, depth, -30000, 30000, 1);
    printf("1. e4 %c%d%c%d (score %d, %ld positions)\n", 'a' + (best.from & 7),
           (best.from >> 4) + 1, 'a' + (best.to & 7), (best.to >> 4) + 1, score, positions);
    return 0;
}
