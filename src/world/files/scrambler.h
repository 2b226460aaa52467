#pragma once
// The scrambler, checksum and nibble codec of the two files the client writes itself, the
// character map store and the map comments.

#include <cstdint>

// Scrambles in place; a second call with the same seed restores the bytes. The key depends only
// on seed + index, so a block scrambled in pieces (seed + the piece's offset) gives the same bytes.
void ScrambleBuffer(uint8_t* buffer, int32_t seed, int32_t length);
// CRC-32 (zlib's) XOR-ed with the format's mask.
uint32_t ComputeChecksum(const uint8_t* buffer, int32_t length);
// Spreads each byte over two with random filler: 2 x count bytes into target.
void EncodeNibbles(const uint8_t* source, uint8_t* target, int32_t count);
void DecodeNibbles(const uint8_t* source, uint8_t* target, int32_t count);
