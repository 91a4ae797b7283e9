/*
 * Simulated transport: `open` always fails with the error "no simulator", `write` returns false,
 * `read` returns nothing and the clock reads zero.
 */
#include "link/SimTransport.h"
// Placeholder until the simulator library lands.
namespace zr750::sim { class Line {}; }
namespace zr750 {
SimTransport::SimTransport(QString options) : options_(std::move(options)) {}
SimTransport::~SimTransport() = default;
int64_t SimTransport::nowUs() const { return 0; }
bool SimTransport::open(const LineSettings &) { error_ = QStringLiteral("no simulator"); return false; }
void SimTransport::close() {}
bool SimTransport::write(const QByteArray &) { return false; }
QByteArray SimTransport::read(SteadyTime) { return {}; }
void SimTransport::clearInput() {}
}
