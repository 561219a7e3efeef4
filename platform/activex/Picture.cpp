/*
 * Builds pictures around a shared data block that is constant once stored; equality compares the
 * block's address, so two pictures made separately from the same image, or two made by empty, are
 * unequal.
 */
#include "platform/activex/Picture.h"

#include "platform/activex/Metrics.h"

namespace cadrelle::activex {

Picture Picture::empty() {
    Picture picture;
    picture.data_ = std::make_shared<const Data>();
    return picture;
}

Picture Picture::fromImage(const QImage& image, Type type) {
    if (image.isNull())
        return empty();
    auto data = std::make_shared<Data>();
    data->image = image;
    // A type other than Icon, None included, is stored as Bitmap, so a picture with an image does
    // not report None.
    data->type = type == Icon ? Icon : Bitmap;
    data->widthHimetric = pixelsToHimetric(image.width());
    data->heightHimetric = pixelsToHimetric(image.height());
    Picture picture;
    picture.data_ = std::move(data);
    return picture;
}

Picture::Type Picture::type() const {
    return hasImage() ? data_->type : None;
}

QImage Picture::image() const {
    return data_ ? data_->image : QImage();
}

} // namespace cadrelle::activex
