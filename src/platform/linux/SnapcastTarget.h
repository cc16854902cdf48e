#pragma once

#include <QString>

// Where and how the bells reach the Snapcast server: its stream source (the
// FIFO of a pipe:// source, or host:port of a tcp:// source in server mode),
// the sample format that source reads, and how long before the bell's second
// its audio has to be handed over (the server's buffer).
struct SnapcastTarget
{
    QString address;
    int leadMs = kDefaultLeadMs;
    int bufferMs = kDefaultBufferMs; // how long the clients hold what the server sent
    int dryoutMs = kDefaultDryoutMs; // how long the server pads silence before its stream idles
    int rate = 48000;
    int channels = 2; // 16-bit samples, little-endian, interleaved

    bool isTcp() const { return !address.startsWith(QLatin1Char('/')); }
    int bytesPerFrame() const { return channels * 2; }
    // "…/snapfifo" or "host:port", with the lead time: for logs and `lakri --check`.
    QString text() const;

    // The settings' address and lead time ("" takes the server's own), the
    // rest from the server's configuration file when it can be read, else
    // the server's defaults.
    static SnapcastTarget resolve(const QString& address, const QString& leadMs,
                                  const QString& serverConfig = QString::fromLatin1(kServerConfig));

    // What the server's encoding (FLAC by default, in blocks of 24 ms that do
    // not line up with its reads) and its clients' decoding add to its buffer,
    // centred on what was measured (lakri-bench-bell --only snapcast); the
    // default lead time is the buffer plus this.
    static constexpr int kTransportMs = 16;
    static constexpr int kDefaultBufferMs = 1000;
    static constexpr int kDefaultDryoutMs = 2000;
    static constexpr int kDefaultLeadMs = kDefaultBufferMs + kTransportMs;
    static constexpr const char* kDefaultFifo = "/tmp/snapfifo";
    static constexpr const char* kServerConfig = "/etc/snapserver.conf";
};
