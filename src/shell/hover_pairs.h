#pragma once
// Every labelled screen's hit test and label function, handed to its hover-label record.

// Called once at start, after the fonts and the labels' records exist.
void InstallHoverLabelPairs();
