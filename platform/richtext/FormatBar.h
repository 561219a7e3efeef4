#pragma once
// The formatting button bar above a notes editor: font name, font size,
// bold, italic, underline and the four paragraph alignments. Its controls
// show the format at the editor's insertion point and apply to the
// editor's selection (or to the text typed next). A bar serves the editor
// it is attached to; detached, its controls do nothing.
//
// Controls carry object names for tests: "fontName", "fontSize", "bold",
// "italic", "underline", "alignLeft", "alignCenter", "alignRight",
// "alignJustify".

#include <QPointer>
#include <QWidget>

class QComboBox;
class QFontComboBox;
class QTextCharFormat;
class QToolButton;

namespace cadrelle::richtext {

class NotesEditor;

class FormatBar : public QWidget {
    Q_OBJECT
  public:
    explicit FormatBar(QWidget* parent = nullptr);

    // The editor that the bar formats (nullptr detaches it).
    void setEditor(NotesEditor* editor);
    NotesEditor* editor() const { return editor_; }

    // Shows the format of the insertion point again (after a reload or a
    // move of the bar).
    void refresh();

  private:
    void showFormat(const QTextCharFormat& format);
    void apply(const QTextCharFormat& format);
    void align(Qt::Alignment alignment);

    QPointer<NotesEditor> editor_;
    QFontComboBox* font_ = nullptr;
    QComboBox* size_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
    QToolButton* underline_ = nullptr;
    QToolButton* alignButtons_[4] = {};
    bool updating_ = false;
    QMetaObject::Connection formatChanged_, cursorMoved_;
};

} // namespace cadrelle::richtext
