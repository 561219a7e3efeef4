#pragma once
// The picture object that controls and property bags hand around.
//
// Three cases are kept apart, as the stored forms do: no picture at all
// (isNone), a picture object that holds no image (isEmpty: an "empty
// picture", which a bag stores as such), and a picture with an image of
// type bitmap (1) or icon (3). Copies share one object, so two copies of
// the same picture compare equal and a control holds its pictures by
// reference. The size is kept in HIMETRIC, as the picture objects carry it;
// Metrics.h converts it to pixels.

#include <QImage>

#include <memory>

namespace cadrelle::activex {

class Picture {
  public:
    enum Type { None = 0, Bitmap = 1, Icon = 3 };

    // No picture.
    Picture() = default;

    // A picture object without an image.
    static Picture empty();
    // A picture of image (an icon keeps its alpha channel as transparency);
    // a null image gives an empty picture. Its HIMETRIC size follows the
    // image's pixel size at the current twips per pixel.
    static Picture fromImage(const QImage& image, Type type = Bitmap);

    bool isNone() const { return !data_; }
    bool isEmpty() const { return data_ && data_->image.isNull(); }
    bool hasImage() const { return data_ && !data_->image.isNull(); }
    // None for no picture and for an empty picture.
    Type type() const;
    // Null for no picture and an empty picture.
    QImage image() const;
    int widthHimetric() const { return data_ ? data_->widthHimetric : 0; }
    int heightHimetric() const { return data_ ? data_->heightHimetric : 0; }

    // The same object (both none counts as equal).
    bool operator==(const Picture& other) const { return data_ == other.data_; }
    bool operator!=(const Picture& other) const { return data_ != other.data_; }

  private:
    struct Data {
        QImage image;
        Type type = Bitmap;
        int widthHimetric = 0;
        int heightHimetric = 0;
    };
    std::shared_ptr<const Data> data_;
};

} // namespace cadrelle::activex
