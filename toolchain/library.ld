/* The kit's calculator-side libraries gathered into one relocatable object
   of the sections a kernel library file holds: the constants go with the
   code, common storage into the BSS. */
SECTIONS {
  .text : { *(.text .text.*) *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss : { *(.bss .bss.*) *(COMMON) }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame) }
}
