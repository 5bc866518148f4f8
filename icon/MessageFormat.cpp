/*
 * Converts an icon to and from a flattened BMessage, which the writer prefixes with four magic
 * bytes. Both directions go through three containers, paths, then styles, then shapes; reading
 * needs that order because a shape's indices are checked against the paths and styles already
 * read. Missing or odd optional fields mostly fall back to defaults, while a missing container or
 * a wrongly typed item field fails the whole read. The caller's output is replaced only once
 * everything has succeeded. Each reader has a writer counterpart with the same field names and
 * types, so the two must change together.
 */
#include "icon/MessageFormat.h"

#include "icon/Icon.h"

#include <Message.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace icon {

namespace {

const uint8 kDocumentMagic[4] = {'I', 'M', 'S', 'G'};

// The value of a shape's "type" field that marks it as drawn from paths.
const uint32 kPathShape = 'shps';

// These codes go into the `what` of a transformer's message, the one place its kind is stored.
// Changing a value would make existing documents lose those transformers on reading.
const uint32 kAffine = 'affn';
const uint32 kContour = 'cntr';
const uint32 kPerspective = 'prsp';
const uint32 kStroke = 'strk';

// A matrix is stored as one 48-byte item of six doubles.
const ssize_t kMatrixBytes = 6 * sizeof(double);


Color
ColorFromInt(int32 value)
{
	// Red sits in the lowest byte and alpha in the highest: 0x80FF0000 is blue 255 at alpha 128.
	// Such a value is negative as an int32, so the bytes are taken from an unsigned copy.
	uint32 v = (uint32)value;
	Color color;
	color.red = v & 0xff;
	color.green = (v >> 8) & 0xff;
	color.blue = (v >> 16) & 0xff;
	color.alpha = (v >> 24) & 0xff;
	return color;
}


int32
IntFromColor(const Color& color)
{
	// The components are widened to uint32 before shifting, since an alpha of 128 or more moved up
	// by 24 bits does not fit a signed int.
	return (int32)((uint32)color.red | (uint32)color.green << 8
		| (uint32)color.blue << 16 | (uint32)color.alpha << 24);
}


std::string
StringOr(const BMessage& message, const char* name, const char* fallback)
{
	const char* string;
	if (message.FindString(name, &string) != B_OK)
		return fallback;
	// The found pointer belongs to the message; returning a std::string copies the text, so it
	// outlives the message.
	return string;
}


int32
Int32Or(const BMessage& message, const char* name, int32 fallback)
{
	int32 value;
	// A field that is missing or holds another type counts as not found.
	if (message.FindInt32(name, &value) != B_OK)
		return fallback;
	return value;
}


double
DoubleOr(const BMessage& message, const char* name, double fallback)
{
	double value;
	if (message.FindDouble(name, &value) != B_OK)
		return fallback;
	return value;
}


// Anything that is not exactly six doubles leaves the matrix alone.
void
ReadMatrix(const BMessage& message, const char* name, Matrix* matrix)
{
	const void* data;
	ssize_t size;
	// The size is checked before the copy below, which reads a full 48 bytes. On failure the
	// matrix keeps what the caller put there, the identity for a freshly made object.
	if (message.FindData(name, B_DOUBLE_TYPE, &data, &size) != B_OK
		|| size != kMatrixBytes)
		return;
	double values[6];
	// Copied rather than read through a cast pointer, as the message's data need not be aligned
	// for doubles. The order of the six values must match AddMatrix().
	memcpy(values, data, sizeof(values));
	matrix->sx = values[0];
	matrix->shy = values[1];
	matrix->shx = values[2];
	matrix->sy = values[3];
	matrix->tx = values[4];
	matrix->ty = values[5];
}


status_t
AddMatrix(BMessage* message, const char* name, const Matrix& matrix)
{
	double values[6] = {matrix.sx, matrix.shy, matrix.shx, matrix.sy,
		matrix.tx, matrix.ty};
	return message->AddData(name, B_DOUBLE_TYPE, values, sizeof(values));
}


float
ClampScale(float scale, float fallback)
{
	// Only NaN differs from itself. It needs its own test because std::max and std::min, called as
	// below, would hand it through. Infinities are clamped like other numbers.
	if (scale != scale)
		return fallback;
	return std::min(std::max(scale, 0.0f), 4.0f);
}


// Enumerations outside their range fall back to the default, so later
// stages only ever see values they know.
template<typename Enum>
Enum
EnumOr(const BMessage& message, const char* name, Enum last, Enum fallback)
{
	// The range test relies on Enum running from 0 to `last` without gaps. A "line cap" of 7, with
	// CAP_ROUND (2) as last, becomes the fallback. A new enumerator at the end needs the callers'
	// `last` moved along.
	int32 value = Int32Or(message, name, fallback);
	if (value < 0 || value > (int32)last)
		return fallback;
	return (Enum)value;
}


// The editor adds a stop after every stop with the same or a lower offset.
void
InsertStop(std::vector<ColorStop>* stops, const ColorStop& stop)
{
	// upper_bound finds the first stop with a greater offset, so equal offsets keep their order of
	// arrival: with 0, 0.5 and 1 present, another 0.5 lands at index 2. The list must already be
	// sorted.
	auto position = std::upper_bound(stops->begin(), stops->end(), stop,
		[](const ColorStop& a, const ColorStop& b) {
			return a.offset < b.offset;
		});
	stops->insert(position, stop);
}


std::vector<ColorStop>
SortedStops(const std::vector<ColorStop>& stops)
{
	// Uses the same insertion as ReadGradient(), so an untouched gradient yields exactly its
	// `stops` again, ties included. AddGradient() depends on this.
	std::vector<ColorStop> sorted;
	for (const ColorStop& stop : stops)
		InsertStop(&sorted, stop);
	return sorted;
}


// #pragma mark - reading


status_t
ReadPath(const BMessage& message, Path* path)
{
	path->name = StringOr(message, "name", "<path>");

	type_code type;
	int32 count;
	// The number of "point" items sets the upper limit on vertices; without that field, or with
	// another type, the path stays empty but still counts as read.
	if (message.GetInfo("point", &type, &count) == B_OK
		&& type == B_POINT_TYPE) {
		for (int32 i = 0; i < count; i++) {
			const void* point;
			const void* in;
			const void* out;
			ssize_t size;
			bool connected;
			// A vertex is spread over four fields that share an index. The first index where one
			// is missing or not 8 bytes (two floats) ends the list and keeps the vertices before
			// it: five points with three "point in" items give three vertices. Each size is tested
			// before the next call overwrites it.
			if (message.FindData("point", B_POINT_TYPE, i, &point, &size)
					!= B_OK || size != 8
				|| message.FindData("point in", B_POINT_TYPE, i, &in, &size)
					!= B_OK || size != 8
				|| message.FindData("point out", B_POINT_TYPE, i, &out, &size)
					!= B_OK || size != 8
				|| message.FindBool("connected", i, &connected) != B_OK)
				break;
			Vertex vertex;
			memcpy(&vertex.point, point, 8);
			memcpy(&vertex.in, in, 8);
			memcpy(&vertex.out, out, 8);
			vertex.connected = connected;
			path->vertices.push_back(vertex);
		}
	}

	bool closed;
	if (message.FindBool("path closed", &closed) == B_OK)
		path->closed = closed;
	// Damage shortens a path but does not drop it. Dropping one would shift the positions that the
	// shapes' "path ref" values count on.
	return B_OK;
}


void
ReadGradient(const BMessage& message, Gradient* gradient)
{
	// Two strings are stored under "class"; this lookup takes the first.
	gradient->className = StringOr(message, "class", "");
	ReadMatrix(message, "transformation", &gradient->matrix);

	bool sorted = true;
	int32 color;
	float offset;
	// Colours and offsets pair up by index, and the loop ends at the first index lacking either
	// one.
	for (int32 i = 0; message.FindInt32("color", i, &color) == B_OK
			&& message.FindFloat("offset", i, &offset) == B_OK; i++) {
		ColorStop stop;
		stop.offset = offset;
		stop.color = ColorFromInt(color);
		// Offsets 0, 1, 0.5 clear the flag at the third stop: `stops` becomes 0, 0.5, 1, while
		// storedStops keeps the order read. Equal neighbours count as sorted, because InsertStop()
		// leaves them in place.
		if (!gradient->storedStops.empty()
			&& offset < gradient->storedStops.back().offset)
			sorted = false;
		gradient->storedStops.push_back(stop);
		InsertStop(&gradient->stops, stop);
	}
	// The two lists are identical here, and an empty storedStops tells the writer to use `stops`.
	if (sorted)
		gradient->storedStops.clear();

	gradient->kind = EnumOr(message, "type", GRADIENT_SQRT_XY,
		GRADIENT_LINEAR);
	gradient->interpolation = EnumOr(message, "interpolation",
		INTERPOLATION_SMOOTH, INTERPOLATION_SMOOTH);
	bool inherit;
	if (message.FindBool("inherit transformation", &inherit) == B_OK)
		gradient->inheritTransformation = inherit;
}


status_t
ReadStyle(const BMessage& message, Style* style)
{
	style->name = StringOr(message, "name", "<style>");
	int32 color;
	if (message.FindInt32("color", &color) == B_OK)
		style->color = ColorFromInt(color);

	BMessage gradient;
	// The presence of this nested message is what sets hasGradient; the plain colour is kept
	// beside it and both are written again.
	if (message.FindMessage("gradient", &gradient) == B_OK) {
		style->hasGradient = true;
		ReadGradient(gradient, &style->gradient);
	}
	return B_OK;
}


void
ReadStrokeFields(const BMessage& message, Transformer* transformer)
{
	// Shared by contour and stroke. The fallbacks equal the defaults in Transformer; line cap and
	// shorten are read by the stroke case alone.
	transformer->lineJoin = EnumOr(message, "line join", JOIN_MITER_ROUND,
		JOIN_MITER);
	transformer->innerJoin = EnumOr(message, "inner join", INNER_ROUND,
		INNER_MITER);
	transformer->width = DoubleOr(message, "width", 1.0);
	transformer->miterLimit = DoubleOr(message, "miter limit", 4.0);
	transformer->innerMiterLimit = DoubleOr(message, "inner miter limit",
		1.01);
}


// Returns false for a transformer kind this reader does not know.
bool
ReadTransformer(const BMessage& message, Transformer* transformer)
{
	switch (message.what) {
		case kAffine:
			transformer->kind = TRANSFORMER_AFFINE;
			transformer->name = StringOr(message, "name", "Transformation");
			ReadMatrix(message, "matrix", &transformer->matrix);
			return true;
		case kContour:
			transformer->kind = TRANSFORMER_CONTOUR;
			transformer->name = StringOr(message, "name", "Contour");
			ReadStrokeFields(message, transformer);
			return true;
		case kPerspective:
			transformer->kind = TRANSFORMER_PERSPECTIVE;
			transformer->name = StringOr(message, "name", "Perspective");
			// Nine separate doubles under one name, unlike the affine kind's single 48-byte item.
			// A missing entry becomes 0, not the identity's value.
			for (int32 i = 0; i < 9; i++) {
				if (message.FindDouble("matrix", i, &transformer->perspective[i])
						!= B_OK)
					transformer->perspective[i] = 0;
			}
			return true;
		case kStroke:
			transformer->kind = TRANSFORMER_STROKE;
			transformer->name = StringOr(message, "name", "Stroke");
			transformer->lineCap = EnumOr(message, "line cap", CAP_ROUND,
				CAP_BUTT);
			ReadStrokeFields(message, transformer);
			transformer->shorten = DoubleOr(message, "shorten", 0.0);
			return true;
	}
	// The caller skips such a transformer and keeps the rest of the shape's list.
	return false;
}


// Returns false for a shape that is not drawn: a reference image, an
// unknown kind or one without a valid style.
bool
ReadShape(const BMessage& message, const Icon& icon, Shape* shape)
{
	int32 type;
	// A shape without the field is accepted as a path shape; the flag also selects the field order
	// AddShape() writes.
	shape->hasTypeField = message.FindInt32("type", &type) == B_OK;
	if (shape->hasTypeField && type != (int32)kPathShape)
		return false;

	int32 styleIndex;
	// Later code such as ChoosePaint() indexes the styles directly with this value, so a shape
	// with a bad index is left out as a whole.
	if (message.FindInt32("style ref", &styleIndex) != B_OK
		|| styleIndex < 0 || styleIndex >= (int32)icon.styles.size())
		return false;
	shape->styleIndex = styleIndex;

	int32 pathIndex;
	for (int32 i = 0; message.FindInt32("path ref", i, &pathIndex) == B_OK;
			i++) {
		// A bad path index costs only that reference; the remaining ones keep their order.
		if (pathIndex >= 0 && pathIndex < (int32)icon.paths.size())
			shape->pathIndices.push_back(pathIndex);
	}

	shape->name = StringOr(message, "name", "<shape>");
	bool hinting;
	if (message.FindBool("hinting", &hinting) == B_OK)
		shape->hinting = hinting;

	BMessage transformerMessage;
	for (int32 i = 0;
			message.FindMessage("transformer", i, &transformerMessage) == B_OK;
			i++) {
		// Made anew for each item, so fields that one kind does not read hold defaults and not the
		// previous transformer's values.
		Transformer transformer;
		if (ReadTransformer(transformerMessage, &transformer))
			shape->transformers.push_back(transformer);
	}

	ReadMatrix(message, "transformation", &shape->transformation);
	float scale;
	// A stored 10 becomes 4, -1 becomes 0, and NaN becomes the fallback, 0 here and 4 for the
	// maximum. Nothing here makes the minimum stay below the maximum.
	if (message.FindFloat("min visibility scale", &scale) == B_OK)
		shape->minVisibilityScale = ClampScale(scale, 0.0f);
	if (message.FindFloat("max visibility scale", &scale) == B_OK)
		shape->maxVisibilityScale = ClampScale(scale, 4.0f);
	return true;
}


// Iterates the items of a container's one field; a container without
// items has no field at all.
template<typename Function>
status_t
ForEachItem(const BMessage& root, const char* containerName,
	const char* itemName, Function function)
{
	BMessage container;
	status_t status = root.FindMessage(containerName, &container);
	// A missing container is an error, whereas one without items, below, is a valid empty list.
	// AddContainer() writes even empty containers for this reason.
	if (status != B_OK)
		return status;

	type_code type;
	int32 count;
	if (container.GetInfo(itemName, &type, &count) != B_OK)
		return B_OK;
	if (type != B_MESSAGE_TYPE)
		return B_BAD_TYPE;

	BMessage item;
	for (int32 i = 0; i < count; i++) {
		status = container.FindMessage(itemName, i, &item);
		if (status != B_OK)
			return status;
		// The first status other than B_OK from the callback ends the walk and becomes the result,
		// so a callback that merely skips an item must return B_OK.
		status = function(item);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}


// #pragma mark - writing


status_t
AddPath(BMessage* message, const Path& path)
{
	// The writers below share this pattern: once an add fails, the later ones are skipped and the
	// first error is returned.
	status_t status = message->AddString("name", path.name.c_str());
	for (const Vertex& vertex : path.vertices) {
		if (status == B_OK)
			status = message->AddData("point", B_POINT_TYPE, &vertex.point, 8);
		// One item goes into each of the four fields per vertex, which keeps their indices in step
		// for ReadPath().
		if (status == B_OK)
			status = message->AddData("point in", B_POINT_TYPE, &vertex.in, 8);
		if (status == B_OK)
			status = message->AddData("point out", B_POINT_TYPE, &vertex.out,
				8);
		if (status == B_OK)
			status = message->AddBool("connected", vertex.connected);
	}
	if (status == B_OK)
		status = message->AddBool("path closed", path.closed);
	return status;
}


status_t
AddGradient(BMessage* message, const Gradient& gradient)
{
	status_t status = message->AddString("class", gradient.className.c_str());
	// A second string under the same name, not a replacement; the reader takes only the one added
	// before it.
	if (status == B_OK)
		status = message->AddString("class", "Gradient");
	if (status == B_OK)
		status = AddMatrix(message, "transformation", gradient.matrix);

	// An unedited document keeps the order it was read in.
	const std::vector<ColorStop>* stops = &gradient.stops;
	// The comparison covers offsets and colours. Stored stops at 1 and 0 sort to 0 and 1 and are
	// written as 1, 0; after a change to any stop in `stops` the lists differ and the sorted one
	// is written. Editing code therefore need not clear storedStops.
	if (!gradient.storedStops.empty()
		&& SortedStops(gradient.storedStops) == gradient.stops)
		stops = &gradient.storedStops;
	for (const ColorStop& stop : *stops) {
		if (status == B_OK)
			status = message->AddInt32("color", IntFromColor(stop.color));
		if (status == B_OK)
			status = message->AddFloat("offset", stop.offset);
	}

	if (status == B_OK)
		status = message->AddInt32("type", gradient.kind);
	if (status == B_OK)
		status = message->AddInt32("interpolation", gradient.interpolation);
	if (status == B_OK)
		status = message->AddBool("inherit transformation",
			gradient.inheritTransformation);
	return status;
}


status_t
AddStyle(BMessage* message, const Style& style)
{
	status_t status = message->AddString("name", style.name.c_str());
	// Written with or without a gradient, so the plain colour survives a round trip.
	if (status == B_OK)
		status = message->AddInt32("color", IntFromColor(style.color));
	if (status == B_OK && style.hasGradient) {
		BMessage gradient;
		status = AddGradient(&gradient, style.gradient);
		if (status == B_OK)
			status = message->AddMessage("gradient", &gradient);
	}
	return status;
}


status_t
AddStrokeFields(BMessage* message, const Transformer& transformer)
{
	status_t status = message->AddInt32("line join", transformer.lineJoin);
	if (status == B_OK)
		status = message->AddInt32("inner join", transformer.innerJoin);
	if (status == B_OK)
		status = message->AddDouble("width", transformer.width);
	if (status == B_OK)
		status = message->AddDouble("miter limit", transformer.miterLimit);
	if (status == B_OK)
		status = message->AddDouble("inner miter limit",
			transformer.innerMiterLimit);
	return status;
}


status_t
AddTransformer(BMessage* message, const Transformer& transformer)
{
	status_t status = message->AddString("name", transformer.name.c_str());
	if (status != B_OK)
		return status;

	// Each case sets `what`, from which ReadTransformer() recovers the kind. The name is already
	// in the message, ahead of the kind's own fields.
	switch (transformer.kind) {
		case TRANSFORMER_AFFINE:
			message->what = kAffine;
			return AddMatrix(message, "matrix", transformer.matrix);
		case TRANSFORMER_CONTOUR:
			message->what = kContour;
			return AddStrokeFields(message, transformer);
		case TRANSFORMER_PERSPECTIVE:
			message->what = kPerspective;
			for (int32 i = 0; i < 9 && status == B_OK; i++)
				status = message->AddDouble("matrix", transformer.perspective[i]);
			return status;
		case TRANSFORMER_STROKE:
			message->what = kStroke;
			// The stroke's own two fields go on either side of the shared ones.
			status = message->AddInt32("line cap", transformer.lineCap);
			if (status == B_OK)
				status = AddStrokeFields(message, transformer);
			if (status == B_OK)
				status = message->AddDouble("shorten", transformer.shorten);
			return status;
	}
	// Reached only when kind holds none of the four enumerators; the error then stops the whole
	// write.
	return B_BAD_VALUE;
}


status_t
AddTransformers(BMessage* message, const Shape& shape)
{
	// List order is kept because transformers are applied in it. An empty list adds no field,
	// which ReadShape() reads back as no transformers.
	for (const Transformer& transformer : shape.transformers) {
		BMessage archive;
		status_t status = AddTransformer(&archive, transformer);
		if (status == B_OK)
			status = message->AddMessage("transformer", &archive);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}


// The current editor writes "type" first and hinting before the
// transformers; older ones had no "type" and wrote hinting after the
// transformation.
status_t
AddShape(BMessage* message, const Shape& shape)
{
	status_t status = B_OK;
	if (shape.hasTypeField)
		status = message->AddInt32("type", (int32)kPathShape);
	if (status == B_OK)
		status = message->AddInt32("style ref", shape.styleIndex);
	for (int32 index : shape.pathIndices) {
		if (status == B_OK)
			status = message->AddInt32("path ref", index);
	}
	if (status == B_OK)
		status = message->AddString("name", shape.name.c_str());

	// Both branches write the same three fields and differ only in where hinting goes. ReadShape()
	// finds fields by name, so the order matters for the bytes written and not for reading.
	if (shape.hasTypeField) {
		if (status == B_OK)
			status = message->AddBool("hinting", shape.hinting);
		if (status == B_OK)
			status = AddTransformers(message, shape);
		if (status == B_OK)
			status = AddMatrix(message, "transformation", shape.transformation);
	} else {
		if (status == B_OK)
			status = AddTransformers(message, shape);
		if (status == B_OK)
			status = AddMatrix(message, "transformation", shape.transformation);
		if (status == B_OK)
			status = message->AddBool("hinting", shape.hinting);
	}

	if (status == B_OK)
		status = message->AddFloat("min visibility scale",
			shape.minVisibilityScale);
	if (status == B_OK)
		status = message->AddFloat("max visibility scale",
			shape.maxVisibilityScale);
	return status;
}


template<typename Item, typename Function>
status_t
AddContainer(BMessage* root, const char* containerName, const char* itemName,
	const std::vector<Item>& items, Function addItem)
{
	// Each item is archived into its own message and added under one repeated name, so its
	// position in the vector becomes the index that shapes refer to.
	BMessage container;
	for (const Item& item : items) {
		BMessage archive;
		status_t status = addItem(&archive, item);
		if (status == B_OK)
			status = container.AddMessage(itemName, &archive);
		if (status != B_OK)
			return status;
	}
	return root->AddMessage(containerName, &container);
}

} // namespace


status_t
ReadMessageIcon(const uint8* data, size_t size, Icon* icon)
{
	if (data == NULL || icon == NULL)
		return B_BAD_VALUE;

	// The oldest documents are a bare message.
	if (size >= sizeof(kDocumentMagic)
		&& memcmp(data, kDocumentMagic, sizeof(kDocumentMagic)) == 0) {
		// The writer puts the magic in front; data without it goes to Unflatten() from its first
		// byte.
		data += sizeof(kDocumentMagic);
		size -= sizeof(kDocumentMagic);
	}
	// Unflatten() takes a signed size, and a larger value would turn negative in the cast.
	if (size > (size_t)SSIZE_MAX)
		return B_BAD_VALUE;

	BMessage root;
	status_t status = root.Unflatten((const char*)data, (ssize_t)size);
	if (status != B_OK)
		return status;

	// Filled locally, so a failure halfway leaves the caller's icon as it was.
	Icon result;
	status = ForEachItem(root, "paths", "path", [&](const BMessage& item) {
		Path path;
		status_t status = ReadPath(item, &path);
		if (status == B_OK)
			result.paths.push_back(std::move(path));
		return status;
	});
	if (status == B_OK) {
		status = ForEachItem(root, "styles", "style",
			[&](const BMessage& item) {
				Style style;
				status_t status = ReadStyle(item, &style);
				if (status == B_OK)
					result.styles.push_back(std::move(style));
				return status;
			});
	}
	if (status == B_OK) {
		status = ForEachItem(root, "shapes", "shape",
			[&](const BMessage& item) {
				Shape shape;
				// A shape that is not drawn is passed over without failing the read. Paths and
				// styles are referred to by position, but no field of the model refers to a shape,
				// so leaving one out shifts no index.
				if (ReadShape(item, result, &shape))
					result.shapes.push_back(std::move(shape));
				return B_OK;
			});
	}
	if (status != B_OK)
		return status;

	*icon = std::move(result);
	return B_OK;
}


status_t
WriteMessageIcon(const Icon& icon, std::vector<uint8>* out)
{
	if (out == NULL)
		return B_BAD_VALUE;

	BMessage root;
	status_t status = AddContainer(&root, "paths", "path", icon.paths,
		AddPath);
	if (status == B_OK) {
		status = AddContainer(&root, "styles", "style", icon.styles,
			AddStyle);
	}
	if (status == B_OK) {
		status = AddContainer(&root, "shapes", "shape", icon.shapes,
			AddShape);
	}
	if (status != B_OK)
		return status;

	ssize_t size = root.FlattenedSize();
	// A negative size is an error code and must be caught before it enters the buffer's length
	// below.
	if (size < 0)
		return (status_t)size;
	std::vector<uint8> bytes(sizeof(kDocumentMagic) + size);
	memcpy(bytes.data(), kDocumentMagic, sizeof(kDocumentMagic));
	// The message starts right after the four magic bytes and may fill exactly the `size` bytes
	// reserved for it.
	status = root.Flatten((char*)bytes.data() + sizeof(kDocumentMagic), size);
	if (status != B_OK)
		return status;

	// The caller's vector changes only here; its old contents are freed with `bytes`.
	out->swap(bytes);
	return B_OK;
}

} // namespace icon
