/* The calculator's key matrix: the code each key gives, by row (the bit of
 * the row mask at $600018 that is cleared to select it) and column (the
 * bit of $60001B that reads 0 while the key is down). Shared by the run
 * time that scans the matrix on the calculator and by vexelrun, which
 * holds a key of --keys down in its simulated matrix. 0: no key there, or
 * a modifier (row 0, columns 0 to 3). */
#ifndef VEXEL_VEXELRUN_RUNTIME_KEY_MATRIX_H
#define VEXEL_VEXELRUN_RUNTIME_KEY_MATRIX_H

#define KEY_MATRIX_PORT 0x600018 /* word: the row mask */
#define KEY_COLUMNS_PORT 0x60001B
#define KEY_MATRIX_ROWS 10

/* The modifiers in row 0 and what each adds to a key's code. */
#define KEY_COLUMN_2ND 0
#define KEY_COLUMN_DIAMOND 1
#define KEY_COLUMN_SHIFT 2
#define KEY_COLUMN_HAND 3
#define KEY_ADD_2ND 4096
#define KEY_ADD_DIAMOND 8192
#define KEY_ADD_SHIFT 16384

/* Columns b0 to b7 of each row. */
static const unsigned short kKeyMatrix[KEY_MATRIX_ROWS][8] = {
    {0, 0, 0, 0, 337, 338, 340, 344},         /* 2nd Diamond Shift Hand Left Up Right Down */
    {0, 'z', 's', 'w', 275, '1', '2', '3'},   /* F8 */
    {0, 'x', 'd', 'e', 270, '4', '5', '6'},   /* F3 */
    {258, 'c', 'f', 'r', 274, '7', '8', '9'}, /* STO F7 */
    {' ', 'v', 'g', 't', 269, '(', ')', ','}, /* F2 */
    {'/', 'b', 'h', 'y', 273, 259, 260, 261}, /* F6 SIN COS TAN */
    {'^', 'n', 'j', 'u', 268, 262, 13, 'p'},  /* F1 LN ENTER */
    {'=', 'm', 'k', 'i', 272, 263, 265, '*'}, /* F5 CLEAR APPS */
    {257, 136, 'l', 'o', '+', 266, 264, 0},   /* Backspace theta MODE ESC */
    {'-', 13, 'a', 'q', 271, '0', '.', 173},  /* ENTER F4 (-) */
};

#endif
