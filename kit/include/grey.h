; grey.h - four grey levels from two bit planes.
;
; Each plane has the screen's layout: 3840 bytes, 30 a row. The light
; plane is the screen at $4440 itself; the dark plane is shown twice as
; long, so a pixel's level is light + 2 * dark: 0 white, 1 light grey,
; 2 dark grey, 3 black.
;
; grey::On            d0.w = 1: grey-scale on, the dark plane cleared
; grey::Off           the plain screen again; tios draws on it
; grey::Light         longword variable: address of the light plane
; grey::Dark          longword variable: address of the dark plane
; grey::Plane p       where the tios routines draw: 0 light, 1 dark plane
; grey::Clear         clears both planes
; grey::Pixel x,y,l   sets a pixel to level l (0 to 3) in both planes
