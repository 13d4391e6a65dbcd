# What Lumigrab is, said once. The AppStream data, the desktop entry and the
# Debian package's description are made from these lines (cmake/About.cmake),
# and a test (tests/packaging/CheckAbout.cmake) holds the README's first
# paragraph to the first paragraph of the description below. A calculator or
# cable added here is named everywhere at the next build.

# The calculators the program reaches, each as its maker names it; every one
# becomes a keyword and must be named in the description.
set(LUMIGRAB_CALCULATORS
  "TI-89" "TI-89 Titanium" "TI-92" "TI-92 Plus" "Voyage 200"
  "TI-73" "TI-82" "TI-83" "TI-83 Plus" "TI-84 Plus" "TI-85" "TI-86"
  "TI-84 Plus C Silver Edition" "TI-84 Plus CE" "TI-83 Premium CE" "TI-82 Advanced" "TI-84 Plus T"
  "TI-Nspire")
# The cables, by the names the cable lists use; each must be named in the
# description.
set(LUMIGRAB_CABLES "parallel" "GrayLink" "BlackLink" "SilverLink" "own USB port")
# Keywords besides the calculators' names.
set(LUMIGRAB_KEYWORDS "calculator" "screenshot" "capture" "link cable")

# One line, as a software centre's list and the package's synopsis show it:
# too many calculators for one line, so it names their maker.
set(LUMIGRAB_SUMMARY "Screen capture and live view for TI graphing calculators")

# The description, one string per paragraph. The first one is also the
# README's first paragraph.
set(LUMIGRAB_DESCRIPTION
  "Lumigrab captures the screen of a TI graphing calculator linked to the PC: the TI-89, TI-89 Titanium, TI-92, TI-92 Plus and Voyage 200, the TI-73, TI-82, TI-83, TI-83 Plus, TI-84 Plus, TI-85 and TI-86, the colour TI-84 Plus C Silver Edition, TI-84 Plus CE and TI-83 Premium CE, the TI-82 Advanced, the TI-84 Plus T and the TI-Nspire. It reaches them through a parallel port or card, the grey or black serial link cable (GrayLink, BlackLink), the USB link cable (SilverLink) or the calculator's own USB port. It shows the screen in a small window, live if you like, saves it as a BMP or PNG file or at once into your Pictures folder, records it as an animated GIF, copies it to the clipboard or lets you drag it out as a PNG file, and shows it full screen for a projector."
  "The command-line tool lumigrab-capture does the same, saving BMP or PNG files or an animated GIF recording, and virtual-ti92 plays a calculator for trying it out without one.")
