/*
 * Pins down the behaviour of a growable in-memory byte stream through its public calls. Reads,
 * writes and seeks share one position, so each expectation depends on the calls before it in the
 * same test. Length, position and capacity move separately, and contents are compared through
 * ToArray, which returns the bytes up to the length wherever the position stands.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/io/BinaryIO.h"
#include "engine/core/Exceptions.h"
#include "engine/io/MemoryStream.h"

using engine::MemoryStream;
using engine::SeekOrigin;

using Bytes = std::vector<uint8_t>;

TEST(MemoryStreamTest, WritesReadsAndSeeksLikeTheClassLibrary) {
    MemoryStream s;
    s.Write(Bytes{1, 2, 3, 4});
    EXPECT_EQ(s.Length(), 4);
    EXPECT_EQ(s.Position(), 4);
    EXPECT_EQ(s.ReadByte(), -1);

    // Length 4 minus 3 gives position 1. The two-byte read then takes 2 and 3, leaving one byte
    // for the ten-byte request, which returns a short count instead of throwing.
    EXPECT_EQ(s.Seek(-3, SeekOrigin::End), 1);
    Bytes two(2);
    EXPECT_EQ(s.Read(two), 2);
    EXPECT_EQ(two, (Bytes{2, 3}));
    Bytes many(10);
    EXPECT_EQ(s.Read(many), 1);
    EXPECT_THROW(s.Seek(-1, SeekOrigin::Begin), engine::IOException);
    EXPECT_THROW(s.SetPosition(-1), engine::ArgumentOutOfRangeException);

    // Overwrite inside, then extend past the end.
    s.SetPosition(2);
    s.Write(Bytes{9, 9, 9});
    EXPECT_EQ(s.ToArray(), (Bytes{1, 2, 9, 9, 9}));
}

TEST(MemoryStreamTest, GapsAndRegrownLengthReadAsZeros) {
    MemoryStream s;
    s.Write(Bytes{7, 7, 7, 7});
    s.SetLength(1);  // the stale 7s stay in the buffer behind the length
    s.SetPosition(3);
    s.WriteByte(5);
    // Positions 1 and 2 were skipped, not written, so they must be cleared or the old 7s would
    // reappear.
    EXPECT_EQ(s.ToArray(), (Bytes{7, 0, 0, 5}));
    s.SetLength(6);
    EXPECT_EQ(s.ToArray(), (Bytes{7, 0, 0, 5, 0, 0}));
    s.SetLength(2);
    // The position was 4 after the write at 3; shortening pulls it back to the new end.
    EXPECT_EQ(s.Position(), 2);
}

TEST(MemoryStreamTest, StreamsOverGivenBytesAreFixedInSize) {
    const Bytes data{1, 2, 3};
    MemoryStream ro(data, false);
    EXPECT_FALSE(ro.CanWrite());
    EXPECT_THROW(ro.WriteByte(1), engine::NotSupportedException);
    EXPECT_THROW(ro.GetSpan(1), engine::NotSupportedException);

    MemoryStream fixed(data);
    fixed.WriteByte(8);
    EXPECT_EQ(fixed.ToArray(), (Bytes{8, 2, 3}));
    fixed.SetPosition(3);
    EXPECT_THROW(fixed.WriteByte(4), engine::NotSupportedException);
    EXPECT_THROW(fixed.SetCapacity(10), engine::NotSupportedException);

    Bytes owned{4, 5, 6};
    // Taken before the move, since the vector gives up its buffer there.
    const uint8_t* storage = owned.data();
    MemoryStream adopted(std::move(owned), false);
    EXPECT_EQ(adopted.Data().data(), storage);  // taken over, not copied
    EXPECT_EQ(adopted.ToArray(), (Bytes{4, 5, 6}));
    EXPECT_THROW(adopted.WriteByte(1), engine::NotSupportedException);
}

TEST(MemoryStreamTest, SpanWritingCommitsOnlyWhatWasAdvanced) {
    MemoryStream s(4);
    s.Write(Bytes{1});
    auto room = s.GetSpan(1000);
    ASSERT_GE(room.size(), 1000u);
    room[0] = 2;
    room[1] = 3;
    room[2] = 99;  // written but never committed
    s.Advance(2);
    EXPECT_EQ(s.ToArray(), (Bytes{1, 2, 3}));
    // The position is 3, so advancing by the full capacity would end three bytes beyond the
    // buffer.
    EXPECT_THROW(s.Advance(static_cast<int64_t>(s.Capacity())), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(MemoryStream(MemoryStream::kMaxLength + 1), engine::IOException);
}

TEST(MemoryStreamTest, ServesBinaryReadersAndRefusesUseAfterClose) {
    auto stream = std::make_unique<MemoryStream>();
    stream->Write(Bytes{0x2A, 0, 0, 0, 0x80, 0x01});
    stream->SetPosition(0);
    engine::BinaryReader reader(std::move(stream));
    EXPECT_EQ(reader.ReadInt32(), 42);
    // 0x80 carries seven zero bits and a continuation flag; 0x01 then adds 1 << 7, giving 128.
    EXPECT_EQ(reader.Read7BitEncodedInt(), 128);

    MemoryStream closed;
    closed.Write(Bytes{1});
    closed.Close();
    EXPECT_THROW(closed.ReadByte(), engine::ObjectDisposedException);
    EXPECT_THROW(closed.Write(Bytes{1}), engine::ObjectDisposedException);
    // Closing ends reading and writing, but the contents can still be collected.
    EXPECT_EQ(closed.ToArray(), Bytes{1});
}
