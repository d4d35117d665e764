#ifndef PAPANEL_DIALOGPIXMAPS_H
#define PAPANEL_DIALOGPIXMAPS_H

// The pixmaps the toolkit keeps for a dialog after the dialog is gone.
//
// Painting a dialog leaves pixmaps in the toolkit's process-wide pixmap cache
// under keys that only that dialog's objects produce: every station check box
// parses its own style sheet and so draws its indicator from an icon of its
// own, and the push buttons of a dialog whose style sheet reaches its children
// are drawn with palettes of their own, which are part of the keys of the
// style's button pixmaps. Nothing finds those entries again once the dialog is
// destroyed, yet the cache holds them until it is full (a cost of 10 MB,
// some 27 MB of heap), and its periodic trimming forgets their keys only
// later still.
class DialogPixmaps
{
public:
    // Empties the pixmap cache and forgets its keys. Everything cached is
    // drawn again the next time it is needed. Does nothing outside the
    // application's thread or while the application shuts down.
    static void release();
};

#endif // PAPANEL_DIALOGPIXMAPS_H
