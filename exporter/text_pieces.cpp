#include "exporter/text_pieces.h"

namespace exporter {

TextPieces::TextPieces(std::string head, const ExportLog& log, AppendRecord append, std::string tail)
    : head_(std::move(head)),
      tail_(std::move(tail)),
      records_(std::make_shared<RecordStream>(log)),
      append_(std::move(append)) {}

TextPieces::TextPieces(std::string text) : head_(std::move(text)), recordsDone_(true) {}

std::string_view TextPieces::next() {
  piece_.clear();
  if (!headDone_) {
    piece_ = head_;
    headDone_ = true;
  }
  while (!recordsDone_ && piece_.size() < kPieceSize) {
    const ExportRecord* r = records_->next();
    if (r == nullptr) {
      recordsDone_ = true;
    } else {
      if (see_) see_(*r);
      append_(piece_, *r);
    }
  }
  if (recordsDone_ && !tailDone_ && piece_.size() < kPieceSize) {
    piece_ += tail_;
    tailDone_ = true;
  }
  return piece_;
}

void TextPieces::drainRecords() {
  while (!recordsDone_) {
    const ExportRecord* r = records_->next();
    if (r == nullptr) {
      recordsDone_ = true;
    } else if (see_) {
      see_(*r);
    }
  }
}

std::string TextPieces::all() {
  std::string text;
  for (std::string_view piece = next(); !piece.empty(); piece = next()) text += piece;
  return text;
}

}  // namespace exporter
