; tios.h - the calculator operating system.
;
; tios::Heap  longword: address of the handle table; the block of handle
;             n is found through the table entry 2 * n bytes into it

