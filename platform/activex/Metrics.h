#pragma once
// Screen metrics the container gives its controls: twips per pixel (15 at
// 96 dots per inch, the value every test uses) and the HIMETRIC units
// (1/100 mm) in which pictures carry their size. The value is process-wide
// and can be replaced, so a drawing never depends on the machine's screen.
// Every fraction that becomes a whole number is rounded half to even.

namespace cadrelle::activex {

int twipsPerPixel();
// Values below 1 are refused (the call does nothing).
void setTwipsPerPixel(int twips);

int twipsToPixels(double twips);
double pixelsToTwips(double pixels);

// A picture's HIMETRIC length in pixels, rounded half to even
// (2540 HIMETRIC = 1 inch = 1440 twips).
int himetricToPixels(double himetric);
// A pixel length in HIMETRIC, rounded half to even.
int pixelsToHimetric(double pixels);

} // namespace cadrelle::activex
