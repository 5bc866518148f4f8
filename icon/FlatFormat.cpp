/*
 * Converts icons to and from their flat byte form: four magic bytes, then styles, paths and
 * shapes, each list led by a count byte. Shapes refer to styles and paths by index, so those lists
 * come first. ReadFlatIcon runs a FlatReader over the data, several times with different options
 * if the first reading does not fit. WriteFlatIcon checks that counts and indices fit their bytes,
 * folds affine transformers away in a copy, and sends the rest through a FlatWriter. The caller's
 * result is replaced only on success.
 */
#include "icon/FlatFormat.h"

#include "icon/Icon.h"
#include "icon/Matrix.h"

#include <cmath>
#include <cstring>

namespace icon {

namespace {

// Read() refuses data that starts otherwise, and WriteFlatIcon starts its output with it.
const uint8 kFlatMagic[4] = {'n', 'c', 'i', 'f'};

// Stored as the first byte of a style, so the values are fixed by the format. The variants exist
// to save bytes: a grey needs one channel instead of three, an opaque colour no alpha.
enum {
	STYLE_SOLID_COLOR = 1,
	STYLE_GRADIENT = 2,
	STYLE_SOLID_COLOR_NO_ALPHA = 3,
	STYLE_SOLID_GRAY = 4,
	STYLE_SOLID_GRAY_NO_ALPHA = 5
};

// Note the sense of the alpha flag: it is set when the stops carry no alpha byte.
enum {
	GRADIENT_FLAG_TRANSFORM = 0x02,
	GRADIENT_FLAG_NO_ALPHA = 0x04,
	GRADIENT_FLAG_GRAYS = 0x10
};

// NO_CURVES is tested before USES_COMMANDS and wins if both are set. With neither, each vertex is
// stored as three full points.
enum {
	PATH_FLAG_CLOSED = 0x02,
	PATH_FLAG_USES_COMMANDS = 0x04,
	PATH_FLAG_NO_CURVES = 0x08
};

// Two bits each, packed four to a byte with the first vertex in the lowest bits, so there is no
// room for a fifth command.
enum {
	PATH_COMMAND_H_LINE = 0,
	PATH_COMMAND_V_LINE = 1,
	PATH_COMMAND_LINE = 2,
	PATH_COMMAND_CURVE = 3
};

// The one kind of shape that is understood; others are skipped by the length that follows their
// kind.
const uint8 kPathShape = 10;

// TRANSFORM takes precedence over TRANSLATION when both are set. The optional parts follow the
// flags in a fixed order, which is not that of the bits.
enum {
	SHAPE_FLAG_TRANSFORM = 0x02,
	SHAPE_FLAG_HINTING = 0x04,
	SHAPE_FLAG_LOD_SCALE = 0x08,
	SHAPE_FLAG_HAS_TRANSFORMERS = 0x10,
	SHAPE_FLAG_TRANSLATION = 0x20
};

// The first byte of a transformer. Values other than these are taken to be followed by a 16-bit
// length and are skipped.
enum {
	TRANSFORMER_TYPE_AFFINE = 20,
	TRANSFORMER_TYPE_CONTOUR = 21,
	TRANSFORMER_TYPE_PERSPECTIVE = 22,
	TRANSFORMER_TYPE_STROKE = 23
};

// Counts are single bytes.
const size_t kMaxCount = 255;


// #pragma mark - reading


// How to read the two bodies that earlier encoders wrote differently.
struct ReadOptions {
	bool	affineAs24Bit = false;	// exporter's 18 bytes, not the reader's 24
	bool	longStroke = false;		// early encoder: 4-byte stroke bodies
};


// What one reading of the data came to. ReadFlatIcon compares several of these to decide which
// reading to trust.
struct ReadOutcome {
	status_t	status = B_OK;
	// Set only when parsing succeeded and used up the data, which is the sign that the bodies had
	// the assumed sizes.
	bool		endsExactly = false;
	// This and sawStroke are set before the body is read, so they hold even when that body turns
	// out to be cut short.
	bool		sawAffine = false;
	bool		sawStroke = false;
	Icon		icon;
};


// A cursor over borrowed bytes, which must outlive it. fPosition never passes fSize, so fSize -
// fPosition is the number of bytes left and cannot wrap; the read methods test it before they
// touch data.
class FlatReader {
public:
							FlatReader(const uint8* data, size_t size,
								const ReadOptions& options);

			ReadOutcome		Read();

private:
			bool			_Byte(uint8* value);
			bool			_UInt16(uint16* value);
			bool			_Skip(size_t count);
			bool			_Coordinate(float* value);
			bool			_Float24(float* value);
			bool			_Float32(float* value);
			bool			_Matrix(Matrix* matrix);
			bool			_Color(bool grey, bool alpha, Color* color);

			status_t		_ReadStyles(Icon* icon);
			bool			_ReadGradient(Gradient* gradient);
			status_t		_ReadPaths(Icon* icon);
			bool			_ReadPath(Path* path);
			bool			_ReadVertex(float x, float y, bool curve,
								Vertex* vertex);
			status_t		_ReadShapes(Icon* icon, ReadOutcome* outcome);
			status_t		_ReadShape(const Icon& icon, Shape* shape,
								ReadOutcome* outcome);
			bool			_ReadTransformer(uint8 kind,
								Transformer* transformer, bool* known,
								ReadOutcome* outcome);

			const uint8*	fData;
			size_t			fSize;
			size_t			fPosition;
			ReadOptions		fOptions;
};


FlatReader::FlatReader(const uint8* data, size_t size,
	const ReadOptions& options)
	:
	fData(data),
	fSize(size),
	fPosition(0),
	fOptions(options)
{
}


bool
FlatReader::_Byte(uint8* value)
{
	if (fPosition >= fSize)
		return false;
	*value = fData[fPosition++];
	return true;
}


// Low byte first: 0x34 0x12 gives 0x1234.
bool
FlatReader::_UInt16(uint16* value)
{
	if (fSize - fPosition < 2)
		return false;
	*value = (uint16)(fData[fPosition] | fData[fPosition + 1] << 8);
	fPosition += 2;
	return true;
}


bool
FlatReader::_Skip(size_t count)
{
	if (fSize - fPosition < count)
		return false;
	fPosition += count;
	return true;
}


// The top bit of the first byte tells the two forms apart. Clear, it is a whole number offset by
// 32: 0x20 is 0, 0x7f is 95. Set, 15 bits count steps of 1/102 from -128: 0xb3 0x00 is 13056
// steps, 13056 / 102 - 128 = 0.
bool
FlatReader::_Coordinate(float* value)
{
	uint8 first;
	if (!_Byte(&first))
		return false;
	if ((first & 0x80) == 0) {
		*value = (float)first - 32.0f;
		return true;
	}
	uint8 second;
	if (!_Byte(&second))
		return false;
	uint16 steps = (uint16)((first & 0x7f) << 8 | second);
	*value = (float)(steps / 102.0 - 128.0);
	return true;
}


// High byte first, unlike _Float32: one sign bit, six exponent bits offset by 32 and 17 mantissa
// bits. 0x400000 has exponent 32 - 32 = 0 and mantissa 0, which makes 1.0.
bool
FlatReader::_Float24(float* value)
{
	if (fSize - fPosition < 3)
		return false;
	uint32 bits = (uint32)fData[fPosition] << 16
		| (uint32)fData[fPosition + 1] << 8 | fData[fPosition + 2];
	fPosition += 3;
	// Zero needs its own case, as the general formula would turn these bits into 2 to the power of
	// -32.
	if (bits == 0) {
		*value = 0.0f;
		return true;
	}
	uint32 sign = (bits & 0x800000) << 8;
	// Swaps the offset of 32 for the 127 of an IEEE float. The result lies within 95 ... 158, so
	// it can be neither a denormal nor an infinity.
	uint32 exponent = ((bits >> 17) & 0x3f) - 32 + 127;
	uint32 mantissa = (bits & 0x1ffff) << 6;
	uint32 ieee = sign | exponent << 23 | mantissa;
	memcpy(value, &ieee, sizeof(ieee));
	return true;
}


bool
FlatReader::_Float32(float* value)
{
	if (fSize - fPosition < 4)
		return false;
	uint32 bits = (uint32)fData[fPosition] | (uint32)fData[fPosition + 1] << 8
		| (uint32)fData[fPosition + 2] << 16
		| (uint32)fData[fPosition + 3] << 24;
	fPosition += 4;
	memcpy(value, &bits, sizeof(bits));
	return true;
}


// Gathers all six values before storing them, so a matrix cut short leaves the target as it was.
// The order must match FlatWriter::Matrix.
bool
FlatReader::_Matrix(Matrix* matrix)
{
	float values[6];
	for (float& value : values) {
		if (!_Float24(&value))
			return false;
	}
	matrix->sx = values[0];
	matrix->shy = values[1];
	matrix->shx = values[2];
	matrix->sy = values[3];
	matrix->tx = values[4];
	matrix->ty = values[5];
	return true;
}


bool
FlatReader::_Color(bool grey, bool alpha, Color* color)
{
	if (grey) {
		uint8 value;
		if (!_Byte(&value))
			return false;
		color->red = color->green = color->blue = value;
	} else {
		if (!_Byte(&color->red) || !_Byte(&color->green)
			|| !_Byte(&color->blue))
			return false;
	}
	// Opaque unless the data says otherwise; the byte is only there when the style kind or the
	// gradient flags promise one.
	color->alpha = 255;
	return !alpha || _Byte(&color->alpha);
}


// Stops are inserted in sorted position, after any with the same offset.
void
InsertStop(std::vector<ColorStop>* stops, const ColorStop& stop)
{
	// Searched from the end, so stops that arrive sorted are appended without a walk. The strict
	// comparison puts a third stop at 0.5 after the two already there, which keeps a hard colour
	// edge the right way round.
	size_t index = stops->size();
	while (index > 0 && (*stops)[index - 1].offset > stop.offset)
		index--;
	stops->insert(stops->begin() + index, stop);
}


bool
FlatReader::_ReadGradient(Gradient* gradient)
{
	uint8 kind;
	uint8 flags;
	uint8 count;
	if (!_Byte(&kind) || !_Byte(&flags) || !_Byte(&count))
		return false;
	// An unknown kind becomes linear instead of failing the icon, since the layout of the rest
	// does not depend on it.
	gradient->kind = kind <= GRADIENT_SQRT_XY
		? (GradientKind)kind : GRADIENT_LINEAR;
	if ((flags & GRADIENT_FLAG_TRANSFORM) != 0
		&& !_Matrix(&gradient->matrix))
		return false;

	bool alpha = (flags & GRADIENT_FLAG_NO_ALPHA) == 0;
	bool grey = (flags & GRADIENT_FLAG_GRAYS) != 0;
	// The count is at most 255, so the byte-sized i reaches it without wrapping. With a count of
	// zero the gradient is left without stops.
	for (uint8 i = 0; i < count; i++) {
		uint8 offset;
		ColorStop stop;
		if (!_Byte(&offset) || !_Color(grey, alpha, &stop.color))
			return false;
		// Stored through a volatile so that the quotient is rounded to a
		// float before InsertStop compares it: x87 would keep it at
		// extended precision, and a stop would go before an equal one.
		volatile float rounded = offset / 255.0f;
		stop.offset = rounded;
		InsertStop(&gradient->stops, stop);
	}
	return true;
}


status_t
FlatReader::_ReadStyles(Icon* icon)
{
	uint8 count;
	if (!_Byte(&count))
		return B_BAD_DATA;
	for (uint8 i = 0; i < count; i++) {
		uint8 kind;
		if (!_Byte(&kind))
			return B_BAD_DATA;

		Style style;
		bool ok = true;
		switch (kind) {
			case STYLE_SOLID_COLOR:
				ok = _Color(false, true, &style.color);
				break;
			case STYLE_SOLID_COLOR_NO_ALPHA:
				ok = _Color(false, false, &style.color);
				break;
			case STYLE_SOLID_GRAY:
				ok = _Color(true, true, &style.color);
				break;
			case STYLE_SOLID_GRAY_NO_ALPHA:
				ok = _Color(true, false, &style.color);
				break;
			case STYLE_GRADIENT:
				style.hasGradient = true;
				ok = _ReadGradient(&style.gradient);
				break;
			default:
			{
				// Kinds not known here carry a 16-bit length, which lets them be stepped over.
				uint16 length;
				if (!_UInt16(&length) || !_Skip(length))
					return B_BAD_DATA;
				// Nothing is added for the skipped style, so the style indices in shapes count
				// only the styles that were understood.
				continue;
			}
		}
		if (!ok)
			return B_BAD_DATA;
		icon->styles.push_back(std::move(style));
	}
	return B_OK;
}


// The point has been read by the caller, because commands may leave out one of its coordinates. A
// curve's handles follow, `in` before `out`; a straight vertex has both on the point itself, which
// is what IsStraight tests for when writing.
bool
FlatReader::_ReadVertex(float x, float y, bool curve, Vertex* vertex)
{
	vertex->point = {x, y};
	if (!curve) {
		vertex->in = vertex->out = vertex->point;
		return true;
	}
	return _Coordinate(&vertex->in.x) && _Coordinate(&vertex->in.y)
		&& _Coordinate(&vertex->out.x) && _Coordinate(&vertex->out.y);
}


// What the platform does after reading a path: a point that coincides
// with the next one across a degenerate segment is merged into it, and
// points whose handles line up with them are marked connected.
void
TidyPath(Path* path)
{
	std::vector<Vertex>& vertices = path->vertices;
	// Comparing i + 1 with the size, not i with size - 1, keeps an empty path from wrapping
	// around.
	for (size_t i = 0; i + 1 < vertices.size();) {
		Vertex& vertex = vertices[i];
		Vertex& next = vertices[i + 1];
		if (vertex.point == next.point && vertex.out == vertex.point
			&& next.in == next.point) {
			// The survivor takes over the handle of the segment arriving at the pair. i stays put
			// after the erase, so a run of three equal points collapses into one. The last vertex
			// is not compared with the first.
			next.in = vertex.in;
			vertices.erase(vertices.begin() + i);
		} else
			i++;
	}

	for (Vertex& vertex : vertices) {
		double inX = vertex.in.x - vertex.point.x;
		double inY = vertex.in.y - vertex.point.y;
		double outX = vertex.out.x - vertex.point.x;
		double outY = vertex.out.y - vertex.point.y;
		double inLength = std::hypot(inX, inY);
		double outLength = std::hypot(outX, outY);
		// A handle on its point has no direction to compare.
		if (inLength == 0 || outLength == 0) {
			vertex.connected = false;
			continue;
		}
		// The cross product over both lengths is the sine of the angle between the handles, so
		// they may be off a straight line by about half a degree. The negative dot product demands
		// opposite sides. Handles (-10, 0) and (10, 0.05) give 0.5 against a limit of 1 and are
		// connected; (10, 0.2) gives 2 and is not.
		double cross = inX * outY - inY * outX;
		double dot = inX * outX + inY * outY;
		vertex.connected = dot < 0
			&& std::fabs(cross) <= 0.01 * inLength * outLength;
	}
}


bool
FlatReader::_ReadPath(Path* path)
{
	uint8 flags;
	uint8 count;
	if (!_Byte(&flags) || !_Byte(&count))
		return false;

	if ((flags & PATH_FLAG_NO_CURVES) != 0) {
		for (uint8 i = 0; i < count; i++) {
			Vertex vertex;
			float x;
			float y;
			if (!_Coordinate(&x) || !_Coordinate(&y)
				|| !_ReadVertex(x, y, false, &vertex))
				return false;
			path->vertices.push_back(vertex);
		}
	} else if ((flags & PATH_FLAG_USES_COMMANDS) != 0) {
		// Rounded up to whole bytes: five vertices take two.
		size_t commandBytes = (count + 3) / 4;
		if (fSize - fPosition < commandBytes)
			return false;
		// The commands of all vertices come before the first coordinate, so they are looked up in
		// place while fPosition goes on through the coordinates.
		const uint8* commands = fData + fPosition;
		fPosition += commandBytes;

		// Starts as a default Point, as it does in WritePath; the two must agree, since the first
		// vertex may already leave out a coordinate.
		Point previous;
		for (uint8 i = 0; i < count; i++) {
			// Vertex 5, for example, is in byte 1, shifted right by 2.
			uint8 command = (commands[i / 4] >> (i % 4 * 2)) & 0x03;
			float x = previous.x;
			float y = previous.y;
			bool ok;
			switch (command) {
				case PATH_COMMAND_H_LINE:
					ok = _Coordinate(&x);
					break;
				case PATH_COMMAND_V_LINE:
					ok = _Coordinate(&y);
					break;
				default:
					ok = _Coordinate(&x) && _Coordinate(&y);
					break;
			}
			Vertex vertex;
			if (!ok || !_ReadVertex(x, y, command == PATH_COMMAND_CURVE,
					&vertex))
				return false;
			path->vertices.push_back(vertex);
			// The next line is relative to this vertex's point, not to its outgoing handle.
			previous = vertex.point;
		}
	} else {
		for (uint8 i = 0; i < count; i++) {
			Vertex vertex;
			float x;
			float y;
			if (!_Coordinate(&x) || !_Coordinate(&y)
				|| !_ReadVertex(x, y, true, &vertex))
				return false;
			path->vertices.push_back(vertex);
		}
	}

	// Comes after the whole path is in, as merging needs the neighbours. The path may end up with
	// fewer vertices than the count said.
	TidyPath(path);
	path->closed = (flags & PATH_FLAG_CLOSED) != 0;
	return true;
}


// Paths have no length to skip by, so one that cannot be read ends the whole reading.
status_t
FlatReader::_ReadPaths(Icon* icon)
{
	uint8 count;
	if (!_Byte(&count))
		return B_BAD_DATA;
	for (uint8 i = 0; i < count; i++) {
		Path path;
		if (!_ReadPath(&path))
			return B_BAD_DATA;
		icon->paths.push_back(std::move(path));
	}
	return B_OK;
}


// For enums that start at zero: only the upper end needs a test, as the value is unsigned.
template<typename Enum>
Enum
EnumOr(uint8 value, Enum last, Enum fallback)
{
	return value <= (uint8)last ? (Enum)value : fallback;
}


// False means that the data ran out. An unknown kind is not a failure: it is skipped, true is
// returned and *known is false, so that the caller leaves it out.
bool
FlatReader::_ReadTransformer(uint8 kind, Transformer* transformer,
	bool* known, ReadOutcome* outcome)
{
	*known = true;
	switch (kind) {
		case TRANSFORMER_TYPE_AFFINE:
		{
			outcome->sawAffine = true;
			transformer->kind = TRANSFORMER_AFFINE;
			transformer->name = "Transformation";
			// Both bodies hold the same six numbers. Reading 24 bytes where 18 were written would
			// swallow the first six of whatever follows, which is how the wrong choice shows up.
			if (fOptions.affineAs24Bit)
				return _Matrix(&transformer->matrix);
			float values[6];
			for (float& value : values) {
				if (!_Float32(&value))
					return false;
			}
			transformer->matrix = {values[0], values[1], values[2],
				values[3], values[4], values[5]};
			return true;
		}
		case TRANSFORMER_TYPE_CONTOUR:
		{
			transformer->kind = TRANSFORMER_CONTOUR;
			transformer->name = "Contour";
			uint8 width;
			uint8 join;
			uint8 miterLimit;
			if (!_Byte(&width) || !_Byte(&join) || !_Byte(&miterLimit))
				return false;
			// Stored with an offset of 128, so that contours can also shrink a shape: byte 130 is
			// a width of 2, byte 126 is -2.
			transformer->width = (int)width - 128;
			transformer->lineJoin = EnumOr(join, JOIN_MITER_ROUND,
				JOIN_MITER);
			transformer->miterLimit = miterLimit;
			return true;
		}
		case TRANSFORMER_TYPE_PERSPECTIVE:
		{
			transformer->kind = TRANSFORMER_PERSPECTIVE;
			transformer->name = "Perspective";
			for (double& value : transformer->perspective) {
				// Read as a float and then widened, since the array holds doubles.
				float read;
				if (!_Float24(&read))
					return false;
				value = read;
			}
			return true;
		}
		case TRANSFORMER_TYPE_STROKE:
		{
			outcome->sawStroke = true;
			transformer->kind = TRANSFORMER_STROKE;
			transformer->name = "Stroke";
			uint8 width;
			uint8 options;
			uint8 miterLimit;
			// The early encoder's extra byte is zero in all known data.
			if (!_Byte(&width) || !_Byte(&options)
				|| (fOptions.longStroke && !_Skip(1))
				|| !_Byte(&miterLimit))
				return false;
			transformer->width = (int)width - 128;
			// The join is in the low four bits and the cap in the high four: 0x21 is join 1 and
			// cap 2. Values past the last of either enum fall back to the plainest one.
			transformer->lineJoin = EnumOr((uint8)(options & 0x0f),
				JOIN_MITER_ROUND, JOIN_MITER);
			transformer->lineCap = EnumOr((uint8)(options >> 4), CAP_ROUND,
				CAP_BUTT);
			transformer->miterLimit = miterLimit;
			return true;
		}
		default:
		{
			*known = false;
			uint16 length;
			return _UInt16(&length) && _Skip(length);
		}
	}
}


// Needs the icon's styles and paths to be complete, as it checks the indices against them.
status_t
FlatReader::_ReadShape(const Icon& icon, Shape* shape, ReadOutcome* outcome)
{
	uint8 styleIndex;
	uint8 pathCount;
	if (!_Byte(&styleIndex) || !_Byte(&pathCount))
		return B_BAD_DATA;
	// A missing style fails the whole icon, a missing path is left out.
	if (styleIndex >= icon.styles.size())
		return B_BAD_DATA;
	shape->styleIndex = styleIndex;
	for (uint8 i = 0; i < pathCount; i++) {
		uint8 pathIndex;
		if (!_Byte(&pathIndex))
			return B_BAD_DATA;
		if (pathIndex < icon.paths.size())
			shape->pathIndices.push_back(pathIndex);
	}

	uint8 flags;
	if (!_Byte(&flags))
		return B_BAD_DATA;
	shape->hinting = (flags & SHAPE_FLAG_HINTING) != 0;
	if ((flags & SHAPE_FLAG_TRANSFORM) != 0) {
		if (!_Matrix(&shape->transformation))
			return B_BAD_DATA;
	} else if ((flags & SHAPE_FLAG_TRANSLATION) != 0) {
		float tx;
		float ty;
		if (!_Coordinate(&tx) || !_Coordinate(&ty))
			return B_BAD_DATA;
		shape->transformation.tx = tx;
		shape->transformation.ty = ty;
	}
	if ((flags & SHAPE_FLAG_LOD_SCALE) != 0) {
		uint8 minScale;
		uint8 maxScale;
		if (!_Byte(&minScale) || !_Byte(&maxScale))
			return B_BAD_DATA;
		// 63.75 is 255 / 4, so the byte spans scales from 0 to 4. Without the flag the shape keeps
		// its default limits.
		shape->minVisibilityScale = minScale / 63.75f;
		shape->maxVisibilityScale = maxScale / 63.75f;
	}
	if ((flags & SHAPE_FLAG_HAS_TRANSFORMERS) != 0) {
		uint8 count;
		if (!_Byte(&count))
			return B_BAD_DATA;
		for (uint8 i = 0; i < count; i++) {
			uint8 kind;
			Transformer transformer;
			bool known;
			if (!_Byte(&kind)
				|| !_ReadTransformer(kind, &transformer, &known, outcome))
				return B_BAD_DATA;
			// The transformers around an unknown one are kept, in their order.
			if (known)
				shape->transformers.push_back(transformer);
		}
	}
	return B_OK;
}


status_t
FlatReader::_ReadShapes(Icon* icon, ReadOutcome* outcome)
{
	uint8 count;
	if (!_Byte(&count))
		return B_BAD_DATA;
	for (uint8 i = 0; i < count; i++) {
		uint8 kind;
		if (!_Byte(&kind))
			return B_BAD_DATA;
		if (kind != kPathShape) {
			uint16 length;
			if (!_UInt16(&length) || !_Skip(length))
				return B_BAD_DATA;
			continue;
		}
		Shape shape;
		status_t status = _ReadShape(*icon, &shape, outcome);
		if (status != B_OK)
			return status;
		icon->shapes.push_back(std::move(shape));
	}
	return B_OK;
}


ReadOutcome
FlatReader::Read()
{
	ReadOutcome outcome;
	// The size comes first, as the comparison reads four bytes.
	if (fSize < sizeof(kFlatMagic)
		|| memcmp(fData, kFlatMagic, sizeof(kFlatMagic)) != 0) {
		outcome.status = B_BAD_DATA;
		return outcome;
	}
	fPosition = sizeof(kFlatMagic);

	// Each list is read only if the one before it succeeded. After a failure outcome.icon is
	// partly filled, and only the status tells.
	outcome.status = _ReadStyles(&outcome.icon);
	if (outcome.status == B_OK)
		outcome.status = _ReadPaths(&outcome.icon);
	if (outcome.status == B_OK)
		outcome.status = _ReadShapes(&outcome.icon, &outcome);
	outcome.endsExactly = outcome.status == B_OK && fPosition == fSize;
	return outcome;
}


// #pragma mark - writing


class FlatWriter {
public:
							FlatWriter(std::vector<uint8>* out);

			void			Byte(uint8 value) { fOut->push_back(value); }
			void			Coordinate(float value);
			void			Float24(float value);
			void			Matrix(const icon::Matrix& matrix);
			void			Color(const icon::Color& color, bool grey,
								bool alpha);

private:
			// Borrowed; bytes are appended to what it already holds, here the magic.
			std::vector<uint8>* fOut;
};


FlatWriter::FlatWriter(std::vector<uint8>* out)
	:
	fOut(out)
{
}


// One byte for whole numbers in -32 ... 95, else 1/102 steps over
// -128 ... 192, truncated, as the platform writes them.
void
FlatWriter::Coordinate(float value)
{
	// Only NaN differs from itself. It is replaced because the clamps below would let it through
	// to an integer cast.
	if (value != value)
		value = 0;
	if (value < -128)
		value = -128;
	if (value > 192)
		value = 192;

	// Accepts values less than a hundredth past a whole number, so 5.004 is stored as 5. The
	// limits keep value + 32 within 0 ... 127, leaving the top bit clear as the mark of the short
	// form.
	if ((int)(value * 100.0) == (int)value * 100 && value >= -32
		&& value <= 95) {
		Byte((uint8)(int)(value + 32.0));
		return;
	}
	// 5.5 becomes 133.5 * 102 = 13617, or 0x3531, written as 0xb5 0x31. The largest value, 192,
	// gives 32640, which still fits below the marker bit.
	uint16 steps = (uint16)(int)((value + 128.0) * 102);
	steps |= 0x8000;
	Byte(steps >> 8);
	Byte(steps & 0xff);
}


void
FlatWriter::Float24(float value)
{
	uint32 bits;
	memcpy(&bits, &value, sizeof(bits));
	int32 exponent = (int32)((bits >> 23) & 0xff) - 127;
	// Zero ends up here with an exponent of -127 and is written as the three zero bytes _Float24
	// expects. Exponents too large for six bits, infinities and NaN among them, are written as
	// zero too.
	if (exponent >= 32 || exponent < -32) {
		Byte(0);
		Byte(0);
		Byte(0);
		return;
	}
	// The low six mantissa bits are dropped, not rounded. -2.5 is -1.25 times 2, so its exponent
	// field is 33 and the result 0xc28000.
	uint32 packed = (bits & 0x80000000) >> 8 | (uint32)(exponent + 32) << 17
		| (bits & 0x7fffff) >> 6;
	Byte(packed >> 16);
	Byte((packed >> 8) & 0xff);
	Byte(packed & 0xff);
}


void
FlatWriter::Matrix(const icon::Matrix& matrix)
{
	Float24((float)matrix.sx);
	Float24((float)matrix.shy);
	Float24((float)matrix.shx);
	Float24((float)matrix.sy);
	Float24((float)matrix.tx);
	Float24((float)matrix.ty);
}


// With `grey` only red is written, so the caller must have made sure that the three channels are
// equal.
void
FlatWriter::Color(const icon::Color& color, bool grey, bool alpha)
{
	Byte(color.red);
	if (!grey) {
		Byte(color.green);
		Byte(color.blue);
	}
	if (alpha)
		Byte(color.alpha);
}


bool
IsGrey(const Color& color)
{
	return color.red == color.green && color.green == color.blue;
}


// Truncates into a byte; out-of-range and NaN values are pinned rather
// than wrapped.
int
Clamped(double value, double low, double high)
{
	// Written as a negation so that NaN, for which the comparison is false, ends up at the lower
	// limit.
	if (!(value >= low))
		value = low;
	if (value > high)
		value = high;
	return (int)value;
}


uint8
ClampedByte(double value, double low, double high)
{
	return (uint8)Clamped(value, low, high);
}


// The width is truncated towards zero first, so -1.5 is stored as -1.
uint8
WidthByte(double width)
{
	// The offset is added after truncating and clamping, so the sum stays within 0 ... 255: 2.7
	// becomes 2 and then 130.
	return (uint8)(Clamped(std::trunc(width), -128, 127) + 128);
}


void
WriteStyle(FlatWriter& writer, const Style& style)
{
	if (!style.hasGradient) {
		bool grey = IsGrey(style.color);
		// Alpha is only worth a byte when it is not the 255 that the reader assumes.
		bool alpha = style.color.alpha != 255;
		if (grey)
			writer.Byte(alpha ? STYLE_SOLID_GRAY : STYLE_SOLID_GRAY_NO_ALPHA);
		else
			writer.Byte(alpha ? STYLE_SOLID_COLOR : STYLE_SOLID_COLOR_NO_ALPHA);
		writer.Color(style.color, grey, alpha);
		return;
	}

	const Gradient& gradient = style.gradient;
	// The flags hold for all stops at once: one translucent stop makes each of them carry alpha,
	// one coloured stop makes each carry three channels.
	bool alpha = false;
	bool grey = true;
	for (const ColorStop& stop : gradient.stops) {
		if (stop.color.alpha != 255)
			alpha = true;
		if (!IsGrey(stop.color))
			grey = false;
	}
	uint8 flags = 0;
	if (!gradient.matrix.IsIdentity())
		flags |= GRADIENT_FLAG_TRANSFORM;
	if (!alpha)
		flags |= GRADIENT_FLAG_NO_ALPHA;
	if (grey)
		flags |= GRADIENT_FLAG_GRAYS;

	writer.Byte(STYLE_GRADIENT);
	writer.Byte((uint8)gradient.kind);
	writer.Byte(flags);
	// The cast does not lose anything, as CheckLimits has capped the number of stops at 255.
	writer.Byte((uint8)gradient.stops.size());
	if ((flags & GRADIENT_FLAG_TRANSFORM) != 0)
		writer.Matrix(gradient.matrix);
	for (const ColorStop& stop : gradient.stops) {
		writer.Byte(ClampedByte(stop.offset * 255.0, 0, 255));
		writer.Color(stop.color, grey, alpha);
	}
}


bool
IsStraight(const Vertex& vertex)
{
	return vertex.in == vertex.point && vertex.out == vertex.point;
}


// The exporter picks the smallest of its three forms by an estimate of
// their sizes.
void
WritePath(FlatWriter& writer, const Path& path)
{
	size_t count = path.vertices.size();
	size_t straight = 0;
	size_t lines = 0;
	size_t curves = 0;
	Point previous;
	// Sorts the vertices by what a command would need: one coordinate, two, or the point with both
	// handles. Like the reader's, the first comparison is with a default Point.
	for (const Vertex& vertex : path.vertices) {
		if (!IsStraight(vertex))
			curves++;
		else if (vertex.point.x == previous.x || vertex.point.y == previous.y)
			straight++;
		else
			lines++;
		previous = vertex.point;
	}

	uint8 flags = path.closed ? PATH_FLAG_CLOSED : 0;
	// Four plain lines come to 4 + 16 = 20 against 48 and get a shorter form. With nine curves and
	// one straight vertex it is 10 + 2 + 108 = 120 against 120, and the full form stays.
	bool useCommands = count + straight * 2 + lines * 4 + curves * 12
		< count * 12;
	// Without curves the form without commands is taken, even if some vertices could have left out
	// a coordinate.
	if (useCommands)
		flags |= curves == 0 ? PATH_FLAG_NO_CURVES : PATH_FLAG_USES_COMMANDS;
	writer.Byte(flags);
	writer.Byte((uint8)count);

	if ((flags & PATH_FLAG_NO_CURVES) != 0) {
		for (const Vertex& vertex : path.vertices) {
			writer.Coordinate(vertex.point.x);
			writer.Coordinate(vertex.point.y);
		}
		return;
	}
	if ((flags & PATH_FLAG_USES_COMMANDS) == 0) {
		for (const Vertex& vertex : path.vertices) {
			writer.Coordinate(vertex.point.x);
			writer.Coordinate(vertex.point.y);
			writer.Coordinate(vertex.in.x);
			writer.Coordinate(vertex.in.y);
			writer.Coordinate(vertex.out.x);
			writer.Coordinate(vertex.out.y);
		}
		return;
	}

	// Collected in full first, since the commands precede the coordinates in the data.
	std::vector<uint8> commands((count + 3) / 4, 0);
	previous = Point();
	for (size_t i = 0; i < count; i++) {
		const Vertex& vertex = path.vertices[i];
		uint8 command;
		// Handles are tested first, as only a curve can store them. A vertex equal to the one
		// before matches V_LINE and writes just its y.
		if (!IsStraight(vertex))
			command = PATH_COMMAND_CURVE;
		else if (vertex.point.x == previous.x)
			command = PATH_COMMAND_V_LINE;
		else if (vertex.point.y == previous.y)
			command = PATH_COMMAND_H_LINE;
		else
			command = PATH_COMMAND_LINE;
		// Works with a plain OR because the bytes start as zero and each vertex has its own two
		// bits.
		commands[i / 4] |= command << (i % 4 * 2);
		previous = vertex.point;
	}
	for (uint8 command : commands)
		writer.Byte(command);

	for (size_t i = 0; i < count; i++) {
		const Vertex& vertex = path.vertices[i];
		// Taken back from the packed bytes just as _ReadPath does, so coordinates and commands
		// cannot disagree.
		uint8 command = (commands[i / 4] >> (i % 4 * 2)) & 0x03;
		switch (command) {
			case PATH_COMMAND_H_LINE:
				writer.Coordinate(vertex.point.x);
				break;
			case PATH_COMMAND_V_LINE:
				writer.Coordinate(vertex.point.y);
				break;
			case PATH_COMMAND_LINE:
				writer.Coordinate(vertex.point.x);
				writer.Coordinate(vertex.point.y);
				break;
			case PATH_COMMAND_CURVE:
				writer.Coordinate(vertex.point.x);
				writer.Coordinate(vertex.point.y);
				writer.Coordinate(vertex.in.x);
				writer.Coordinate(vertex.in.y);
				writer.Coordinate(vertex.out.x);
				writer.Coordinate(vertex.out.y);
				break;
		}
	}
}


void
WriteTransformer(FlatWriter& writer, const Transformer& transformer)
{
	switch (transformer.kind) {
		case TRANSFORMER_CONTOUR:
			writer.Byte(TRANSFORMER_TYPE_CONTOUR);
			writer.Byte(WidthByte(transformer.width));
			writer.Byte((uint8)transformer.lineJoin);
			writer.Byte(ClampedByte(transformer.miterLimit, 0, 255));
			break;
		case TRANSFORMER_PERSPECTIVE:
			writer.Byte(TRANSFORMER_TYPE_PERSPECTIVE);
			for (double value : transformer.perspective)
				writer.Float24((float)value);
			break;
		case TRANSFORMER_STROKE:
			writer.Byte(TRANSFORMER_TYPE_STROKE);
			writer.Byte(WidthByte(transformer.width));
			// The reverse of the reader's split; CheckLimits has made sure that both values are
			// within their enums.
			writer.Byte((uint8)((transformer.lineCap << 4)
				| (transformer.lineJoin & 0x0f)));
			writer.Byte(ClampedByte(transformer.miterLimit, 0, 255));
			break;
		case TRANSFORMER_AFFINE:
			// Folded away before writing.
			break;
	}
}


// The order of the parts must match _ReadShape: style, paths, flags, transformation, visibility,
// transformers.
void
WriteShape(FlatWriter& writer, const Shape& shape)
{
	writer.Byte(kPathShape);
	writer.Byte((uint8)shape.styleIndex);
	writer.Byte((uint8)shape.pathIndices.size());
	for (int32 index : shape.pathIndices)
		writer.Byte((uint8)index);

	const Matrix& matrix = shape.transformation;
	uint8 flags = 0;
	// An identity counts as a translation here but needs no flag, and a real translation is stored
	// as two coordinates instead of six floats.
	if (matrix.IsTranslation()) {
		if (!matrix.IsIdentity())
			flags |= SHAPE_FLAG_TRANSLATION;
	} else
		flags |= SHAPE_FLAG_TRANSFORM;
	if (shape.hinting)
		flags |= SHAPE_FLAG_HINTING;
	// These are the values the reader leaves in place when the flag is absent.
	bool visibility = shape.minVisibilityScale != 0.0f
		|| shape.maxVisibilityScale != 4.0f;
	if (visibility)
		flags |= SHAPE_FLAG_LOD_SCALE;
	if (!shape.transformers.empty())
		flags |= SHAPE_FLAG_HAS_TRANSFORMERS;
	writer.Byte(flags);

	if ((flags & SHAPE_FLAG_TRANSFORM) != 0)
		writer.Matrix(matrix);
	else if ((flags & SHAPE_FLAG_TRANSLATION) != 0) {
		writer.Coordinate((float)matrix.tx);
		writer.Coordinate((float)matrix.ty);
	}
	if (visibility) {
		// The added half rounds to the nearest step, so a limit that came from a byte goes back to
		// the same byte: 1.0 gives 64.25 and is stored as 64.
		writer.Byte(ClampedByte(shape.minVisibilityScale * 63.75 + 0.5, 0,
			255));
		writer.Byte(ClampedByte(shape.maxVisibilityScale * 63.75 + 0.5, 0,
			255));
	}
	if (!shape.transformers.empty()) {
		writer.Byte((uint8)shape.transformers.size());
		for (const Transformer& transformer : shape.transformers)
			WriteTransformer(writer, transformer);
	}
}


Point
Transform(const Matrix& matrix, const Point& point)
{
	double x, y;
	icon::Transform(matrix, point.x, point.y, &x, &y);
	return Point{(float)x, (float)y};
}


// The platform writes an affine transformer that its own reader misreads
// (and everything after it), so none is written. An identity one is
// dropped; those at the head of the pipeline move into copies of the
// shape's paths; a later one on a solid-colour shape becomes the
// equivalent perspective transformer, which differs from it only in
// acting on gradients. What is left cannot be expressed.
status_t
FoldAffineTransformers(Icon* icon)
{
	// Works in place and may stop halfway with an error, so it is given a copy of the icon.
	// CheckLimits must have passed before, as styles and paths are indexed without a test.
	for (Shape& shape : icon->shapes) {
		bool hasAffine = false;
		for (const Transformer& transformer : shape.transformers) {
			if (transformer.kind == TRANSFORMER_AFFINE)
				hasAffine = true;
		}
		if (!hasAffine)
			continue;

		Matrix leading;
		// Holds until the first transformer of another kind. An affine one behind a stroke, say,
		// acts on the stroked outline and so cannot be moved into the path.
		bool atHead = true;
		std::vector<Transformer> transformers;
		for (const Transformer& transformer : shape.transformers) {
			if (transformer.kind != TRANSFORMER_AFFINE) {
				atHead = false;
				transformers.push_back(transformer);
				continue;
			}
			if (transformer.matrix.IsIdentity())
				continue;
			if (atHead) {
				// The order of the arguments matters, as matrix products do not commute.
				leading = Multiply(transformer.matrix, leading);
				continue;
			}
			if (icon->styles[shape.styleIndex].hasGradient)
				return B_NOT_ALLOWED;
			const Matrix& m = transformer.matrix;
			Transformer perspective;
			perspective.kind = TRANSFORMER_PERSPECTIVE;
			perspective.name = transformer.name;
			// The affine matrix with 0, 0, 1 as its third column: the perspective divisor is then
			// 1 everywhere, and points land where the affine transformer would put them.
			double values[9] = {m.sx, m.shy, 0, m.shx, m.sy, 0, m.tx, m.ty, 1};
			memcpy(perspective.perspective, values, sizeof(values));
			transformers.push_back(perspective);
		}
		shape.transformers.swap(transformers);

		if (leading.IsIdentity())
			continue;
		for (int32& index : shape.pathIndices) {
			// Copied, because other shapes may use the same path untransformed. A copy by value is
			// also needed for the push_back below, which may move the vector's elements.
			Path path = icon->paths[index];
			for (Vertex& vertex : path.vertices) {
				vertex.point = Transform(leading, vertex.point);
				vertex.in = Transform(leading, vertex.in);
				vertex.out = Transform(leading, vertex.out);
			}
			// The index the copy is about to get: with three paths in the icon it is 3. The
			// original stays in the list even if no shape refers to it any longer.
			index = (int32)icon->paths.size();
			icon->paths.push_back(std::move(path));
		}
	}
	return B_OK;
}


// Guards the casts to bytes in the writing functions: unchecked, a count of 256 would be written
// as 0 and the reader would lose its place.
status_t
CheckLimits(const Icon& icon)
{
	if (icon.styles.size() > kMaxCount || icon.paths.size() > kMaxCount
		|| icon.shapes.size() > kMaxCount)
		return B_BAD_VALUE;
	for (const Style& style : icon.styles) {
		if (style.hasGradient
			&& (style.gradient.stops.size() > kMaxCount
				|| style.gradient.kind < GRADIENT_LINEAR
				|| style.gradient.kind > GRADIENT_SQRT_XY))
			return B_BAD_VALUE;
	}
	for (const Path& path : icon.paths) {
		if (path.vertices.size() > kMaxCount)
			return B_BAD_VALUE;
	}
	for (const Shape& shape : icon.shapes) {
		if (shape.styleIndex < 0
			|| shape.styleIndex >= (int32)icon.styles.size()
			|| shape.pathIndices.size() > kMaxCount
			|| shape.transformers.size() > kMaxCount)
			return B_BAD_VALUE;
		for (int32 index : shape.pathIndices) {
			if (index < 0 || index >= (int32)icon.paths.size())
				return B_BAD_VALUE;
		}
		for (const Transformer& transformer : shape.transformers) {
			// Tested for all kinds of transformer, including those that do not write a join or
			// cap.
			if (transformer.lineJoin < JOIN_MITER
				|| transformer.lineJoin > JOIN_MITER_ROUND
				|| transformer.lineCap < CAP_BUTT
				|| transformer.lineCap > CAP_ROUND)
				return B_BAD_VALUE;
		}
	}
	return B_OK;
}

} // namespace


status_t
ReadFlatIcon(const uint8* data, size_t size, Icon* icon)
{
	if (data == NULL || icon == NULL)
		return B_BAD_VALUE;
	if (size > kMaxFlatIconSize)
		return B_BAD_DATA;

	// The platform's reading first; when it met a body that earlier
	// encoders wrote differently and does not end exactly at the end of
	// the data, the other readings are tried, and the first that does is
	// taken.
	ReadOutcome first = FlatReader(data, size, ReadOptions()).Read();
	// Starts as a failure, so that the first alternative that merely parses can take its place.
	ReadOutcome fallback;
	fallback.status = B_BAD_DATA;
	if (!first.endsExactly && (first.sawAffine || first.sawStroke)) {
		const ReadOptions alternatives[] = {
			{true, false},
			{false, true},
			{true, true}
		};
		for (const ReadOptions& options : alternatives) {
			// An option for a body that was not met would only repeat a reading already made, so
			// such combinations are left out.
			if ((options.affineAs24Bit && !first.sawAffine)
				|| (options.longStroke && !first.sawStroke))
				continue;
			ReadOutcome other = FlatReader(data, size, options).Read();
			if (other.endsExactly) {
				*icon = std::move(other.icon);
				return B_OK;
			}
			// Parsed, but with bytes left over: worth keeping only in case the platform's reading
			// failed outright.
			if (other.status == B_OK && fallback.status != B_OK)
				fallback = std::move(other);
		}
	}
	// No reading fitted exactly, so the platform's own is preferred as long as it parsed, even
	// with bytes left over.
	if (first.status == B_OK) {
		*icon = std::move(first.icon);
		return B_OK;
	}
	if (fallback.status == B_OK) {
		*icon = std::move(fallback.icon);
		return B_OK;
	}
	// The error of the platform's reading is reported, not that of an alternative.
	return first.status;
}


status_t
WriteFlatIcon(const Icon& source, std::vector<uint8>* out)
{
	if (out == NULL)
		return B_BAD_VALUE;

	// Has to come before folding, which uses the style and path indices unchecked.
	status_t status = CheckLimits(source);
	if (status != B_OK)
		return status;
	bool hasAffine = false;
	for (const Shape& shape : source.shapes) {
		for (const Transformer& transformer : shape.transformers)
			hasAffine |= transformer.kind == TRANSFORMER_AFFINE;
	}
	// The icon is copied only when there is something to fold; otherwise the source is written as
	// it is.
	Icon folded;
	if (hasAffine) {
		folded = source;
		status = FoldAffineTransformers(&folded);
		// Checked again because folding adds a path for each path reference of a shape it moves,
		// which can take the count past 255.
		if (status == B_OK)
			status = CheckLimits(folded);
		if (status != B_OK)
			return status;
	}
	const Icon& icon = hasAffine ? folded : source;

	std::vector<uint8> bytes(kFlatMagic, kFlatMagic + sizeof(kFlatMagic));
	FlatWriter writer(&bytes);
	writer.Byte((uint8)icon.styles.size());
	for (const Style& style : icon.styles)
		WriteStyle(writer, style);
	writer.Byte((uint8)icon.paths.size());
	for (const Path& path : icon.paths)
		WritePath(writer, path);
	writer.Byte((uint8)icon.shapes.size());
	for (const Shape& shape : icon.shapes)
		WriteShape(writer, shape);

	// Folded affine transformers can copy paths past what a reader takes.
	if (bytes.size() > kMaxFlatIconSize)
		return B_BAD_VALUE;
	// Only now is the caller's vector touched, so its contents survive the failures above.
	out->swap(bytes);
	return B_OK;
}

} // namespace icon
