#include "exporter/text_pieces.h"

namespace exporter {

TextPieces::TextPieces(std::string head, const std::vector<ExportRecord>& records, AppendRecord append,
                       std::string tail)
    : head_(std::move(head)), tail_(std::move(tail)), records_(records), append_(std::move(append)) {}

std::string_view TextPieces::next() {
  piece_.clear();
  if (!headDone_) {
    piece_ = head_;
    headDone_ = true;
  }
  while (piece_.size() < kPieceSize && nextRecord_ < records_.size())
    append_(piece_, records_[nextRecord_++]);
  if (nextRecord_ == records_.size() && !tailDone_ && piece_.size() < kPieceSize) {
    piece_ += tail_;
    tailDone_ = true;
  }
  return piece_;
}

std::string TextPieces::all() {
  std::string text;
  for (std::string_view piece = next(); !piece.empty(); piece = next()) text += piece;
  return text;
}

}  // namespace exporter
