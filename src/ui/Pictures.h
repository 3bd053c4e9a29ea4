#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The program's own pictures, drawn in code: no image files ship with it.
namespace mavrelon::ui {

enum class Picture {
    None,
    Search,       // a magnifying glass
    Exit,         // a door with an arrow
    Books,        // a row of books
    Sources,      // an open book
    SelectAll,    // a list with check marks
    Names,        // a list of lines
    Print,
    Copy,
    Save,
    Plus,
    Minus,
    Bibliography, // a card
};

QIcon PictureIcon(Picture picture);
// The query window's picture: a shelf of books and the program's name.
QPixmap QueryPicture(const QSize &size);
// The start picture of the splash window.
QPixmap StartPicture(const QSize &size);

} // namespace mavrelon::ui
