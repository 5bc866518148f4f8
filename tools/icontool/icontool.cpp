// icontool: compiles SVG drawings into icons, and shows, renders and
// converts icons in any of the formats the engine reads.

#include "icon/FlatFormat.h"
#include "icon/Icon.h"
#include "icon/MessageFormat.h"
#include "icon/Png.h"
#include "icon/Renderer.h"
#include "icon/SvgCompiler.h"
#include "icon/SvgWriter.h"
#include "support/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kUsage =
	"usage: icontool compile IN.svg -o OUT [--flat]\n"
	"       icontool render IN --size N -o OUT.png [--best]\n"
	"       icontool info IN\n"
	"       icontool svg IN -o OUT.svg\n"
	"\n"
	"IN is an icon document (IMSG), a flat icon (ncif) or an SVG drawing;\n"
	"the format is told by the content.\n"
	"\n"
	"compile  writes the icon editor's document, or with --flat a flat icon.\n"
	"         Each filled element becomes one shape, each stroke one more\n"
	"         shape right after it with a stroke transformer and a copy of\n"
	"         the geometry. A shape has one path per subpath: a <path> with\n"
	"         k subpaths (k moveto commands) gives k paths, every other\n"
	"         element one. Equal colours and gradients share one style.\n"
	"         Transforms are baked into the coordinates. Whatever the icon\n"
	"         model cannot express exactly is an error. The attributes\n"
	"         data-min-scale and data-max-scale (0 to 4; pixel size / 64)\n"
	"         give an element's shapes the range of scales they show at.\n"
	"render   draws the icon into an N by N PNG, compressed for speed; with\n"
	"         --best for the smallest file.\n"
	"info     prints the composition as \"key: value\" lines.\n"
	"svg      writes an SVG to look at in a browser. What SVG cannot show\n"
	"         (diamond, conic and xy gradients, contours, perspective,\n"
	"         shapes hidden at 64 pixels or shown only at some sizes) is\n"
	"         drawn as closely as SVG allows and named on stderr and in a\n"
	"         comment at the top of the file.\n";

// Indexed by the number of a gradient's kind, so the order must follow that enum. Info reads it in
// two places, once with its own count slot minus one and once with the kind itself.
const char* const kStyleKinds[] = {
	"linear", "radial", "diamond", "conic", "xy", "sqrt-xy"
};


// The first three values index kFormats in Info, so a new or moved value needs the same change
// there. FORMAT_UNKNOWN has no name in that table because LoadIcon fails for it.
enum Format {
	FORMAT_DOCUMENT,
	FORMAT_FLAT,
	FORMAT_SVG,
	FORMAT_UNKNOWN
};


// Reads in blocks of 64 KB until nothing more comes, so the size need not be known beforehand. On
// a read error the data may hold the part read so far; callers must go by the result.
bool
ReadFile(const char* path, std::vector<uint8>* data, std::string* error)
{
	FILE* file = fopen(path, "rb");
	if (file == nullptr) {
		*error = strerror(errno);
		return false;
	}
	data->clear();
	uint8 buffer[65536];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
		data->insert(data->end(), buffer, buffer + count);
	// fread gives 0 at the end of the file and on an error alike. Only ferror tells them apart,
	// and it has to be asked before fclose ends the stream.
	bool failed = ferror(file) != 0;
	fclose(file);
	if (failed) {
		*error = "read error";
		return false;
	}
	return true;
}


// Whole or not at all, through a symbolic link (see AtomicFile).
bool
WriteFileAtomically(const std::string& path, const void* data, size_t size,
	std::string* error)
{
	// The result is an errno value, with 0 for success, which is why it can go straight to
	// strerror.
	int cause = BPrivate::write_file_atomically(path.c_str(), data, size);
	if (cause != 0)
		*error = std::string("cannot write the file: ") + strerror(cause);
	return cause == 0;
}


// Goes by content alone, never by the file's name. The four-byte marks are tried first; SVG comes
// last because its test is the weakest, a '<' as the first character that counts.
Format
DetectFormat(const std::vector<uint8>& data)
{
	auto startsWith = [&](const char* magic) {
		// The size test comes first so that memcmp does not read past the end of a file shorter
		// than four bytes.
		return data.size() >= 4 && memcmp(data.data(), magic, 4) == 0;
	};
	if (startsWith("ncif"))
		return FORMAT_FLAT;
	if (startsWith("IMSG") || startsWith("HMF1") || startsWith("1BOF")
		|| startsWith("2BOF")) {
		return FORMAT_DOCUMENT;
	}
	size_t i = 0;
	// Skips a UTF-8 byte order mark, which would otherwise hide the '<' of an SVG saved with one.
	if (data.size() >= 3 && data[0] == 0xef && data[1] == 0xbb
		&& data[2] == 0xbf) {
		i = 3;
	}
	while (i < data.size() && (data[i] == ' ' || data[i] == '\t'
			|| data[i] == '\n' || data[i] == '\r')) {
		i++;
	}
	if (i < data.size() && data[i] == '<')
		return FORMAT_SVG;
	return FORMAT_UNKNOWN;
}


// Loads an icon in any format; prints the error itself.
bool
LoadIcon(const char* path, icon::Icon* result, Format* format = nullptr)
{
	std::vector<uint8> data;
	std::string error;
	if (!ReadFile(path, &data, &error)) {
		fprintf(stderr, "%s: error: %s\n", path, error.c_str());
		return false;
	}
	// The format is handed out before the icon is parsed, so the caller has it even when the
	// parsing then fails.
	Format kind = DetectFormat(data);
	if (format != nullptr)
		*format = kind;
	status_t status = B_OK;
	switch (kind) {
		case FORMAT_FLAT:
			status = icon::ReadFlatIcon(data.data(), data.size(), result);
			if (status != B_OK) {
				fprintf(stderr, "%s: error: damaged flat icon\n", path);
				return false;
			}
			return true;
		case FORMAT_DOCUMENT:
			status = icon::ReadMessageIcon(data.data(), data.size(), result);
			if (status != B_OK) {
				fprintf(stderr, "%s: error: damaged icon document\n", path);
				return false;
			}
			return true;
		case FORMAT_SVG:
		{
			icon::SvgError svgError;
			status = icon::CompileSvg((const char*)data.data(), data.size(),
				result, &svgError);
			if (status != B_OK) {
				// A line of 0 or less means the error has no place in the text, so the message
				// names just the file.
				if (svgError.line > 0) {
					fprintf(stderr, "%s:%d: error: %s\n", path,
						(int)svgError.line, svgError.message.c_str());
				} else {
					fprintf(stderr, "%s: error: %s\n", path,
						svgError.message.c_str());
				}
				return false;
			}
			return true;
		}
		case FORMAT_UNKNOWN:
			break;
	}
	fprintf(stderr, "%s: error: not an icon document, flat icon or SVG\n",
		path);
	return false;
}


// All names that are not options are collected, so that ParseArguments can tell none or several
// from the one it wants. A size of 0 means that none was given.
struct Arguments {
	std::vector<std::string>	inputs;
	std::string					output;
	int							size = 0;
	bool						flat = false;
	bool						best = false;
};


// Starts at argv[2], since argv[1] is the command. An option the command does not allow fails its
// test and runs on to the "unknown option" branch: "compile --size 64" ends there. Prints its own
// errors; the caller just returns 2.
bool
ParseArguments(int argc, char** argv, Arguments* arguments, bool allowFlat,
	bool allowSize, bool needOutput)
{
	for (int i = 2; i < argc; i++) {
		std::string argument = argv[i];
		if (argument == "-o" || argument == "--output") {
			if (i + 1 >= argc) {
				fprintf(stderr, "icontool: error: %s needs a file name\n",
					argument.c_str());
				return false;
			}
			// The next argument is taken as the name whatever it looks like, even with a leading
			// '-'. Given twice, the last -o counts.
			arguments->output = argv[++i];
		} else if (allowFlat && argument == "--flat") {
			arguments->flat = true;
		} else if (allowSize && argument == "--best") {
			arguments->best = true;
		} else if (allowSize && argument == "--size") {
			char* end = nullptr;
			long size = i + 1 < argc ? strtol(argv[i + 1], &end, 10) : 0;
			// The order matters: with no argument after --size, end is still null and must not be
			// read. "64px" stops at 'p' and is refused, an empty argument gives 0, and a number
			// too big for long is clamped by strtol, still far outside the range.
			if (i + 1 >= argc || *end != '\0' || size < 1 || size > 16384) {
				fprintf(stderr, "icontool: error: --size needs a number of "
					"pixels from 1 to 16384\n");
				return false;
			}
			arguments->size = (int)size;
			// Steps over the number, which would otherwise be taken as an input file.
			i++;
		} else if (argument.size() > 1 && argument[0] == '-') {
			fprintf(stderr, "icontool: error: unknown option %s\n%s",
				argument.c_str(), kUsage);
			return false;
		} else {
			arguments->inputs.push_back(argument);
		}
	}
	if (arguments->inputs.size() != 1) {
		fprintf(stderr, "icontool: error: expected one input file\n%s", kUsage);
		return false;
	}
	if (needOutput && arguments->output.empty()) {
		fprintf(stderr, "icontool: error: no output file (-o)\n");
		return false;
	}
	// 0 can only mean that --size was absent, because the loop refuses a size below 1.
	if (allowSize && arguments->size == 0) {
		fprintf(stderr, "icontool: error: no size (--size N)\n");
		return false;
	}
	return true;
}


// Takes any format LoadIcon reads, so it also turns a flat icon into a document and back. The
// output is built in memory first; if the conversion fails, the output file is not touched.
int
Compile(const Arguments& arguments)
{
	const char* input = arguments.inputs[0].c_str();
	icon::Icon result;
	if (!LoadIcon(input, &result))
		return 1;
	std::vector<uint8> bytes;
	status_t status = arguments.flat
		? icon::WriteFlatIcon(result, &bytes)
		: icon::WriteMessageIcon(result, &bytes);
	if (status != B_OK) {
		fprintf(stderr, "%s: error: the icon does not fit the %s format "
			"(at most 255 styles, paths, shapes and points per path)\n",
			input, arguments.flat ? "flat" : "document");
		return 1;
	}
	std::string error;
	if (!WriteFileAtomically(arguments.output, bytes.data(), bytes.size(),
			&error)) {
		fprintf(stderr, "%s: error: %s\n", arguments.output.c_str(),
			error.c_str());
		return 1;
	}
	return 0;
}


int
Render(const Arguments& arguments)
{
	icon::Icon result;
	if (!LoadIcon(arguments.inputs[0].c_str(), &result))
		return 1;
	int32 size = arguments.size;
	// Four bytes per pixel, all zero at the start, with rows of size * 4 bytes. The largest size,
	// 16384, takes 16384 * 16384 * 4 bytes, which is 1 GB.
	std::vector<uint8> bits((size_t)size * size * 4, 0);
	status_t status = icon::RenderIcon(result, bits.data(), size, size,
		size * 4);
	// Told apart from other failures because the cause lies in the icon and the user can be told
	// so.
	if (status == B_BAD_DATA) {
		fprintf(stderr, "%s: error: the icon's geometry is too large to draw "
			"(far more points or edges than any real icon)\n",
			arguments.inputs[0].c_str());
		return 1;
	}
	if (status != B_OK) {
		fprintf(stderr, "%s: error: could not render the icon\n",
			arguments.inputs[0].c_str());
		return 1;
	}
	// The message takes its cause from errno, so no call that may change errno belongs between the
	// writing and the message.
	if (icon::WritePng(arguments.output.c_str(), bits.data(), size, size,
			size * 4, arguments.best ? icon::PNG_COMPRESSION_BEST
				: icon::PNG_COMPRESSION_FAST) != B_OK) {
		fprintf(stderr, "%s: error: cannot write the PNG: %s\n",
			arguments.output.c_str(), strerror(errno));
		return 1;
	}
	return 0;
}


// Eight hex digits with alpha last: opaque red is #ff0000ff. Ends no line, so that callers can go
// on in the same one.
void
PrintColor(const icon::Color& color)
{
	printf("#%02x%02x%02x%02x", color.red, color.green, color.blue,
		color.alpha);
}


// Prints the totals first, then one line per style and one per shape. The numbers in those lines
// are the positions in the icon's lists, so "style 2" in a shape's line refers to the line that
// starts with "style 2:".
int
Info(const Arguments& arguments)
{
	icon::Icon result;
	Format format;
	if (!LoadIcon(arguments.inputs[0].c_str(), &result, &format))
		return 1;

	static const char* const kFormats[] = {"document", "flat", "svg"};
	printf("format: %s\n", kFormats[format]);
	printf("paths: %zu\n", result.paths.size());

	// the kinds in a fixed order: solid first, then the gradient kinds
	int kindCounts[7] = {};
	for (const icon::Style& style : result.styles) {
		// Slot 0 is for solid colours and gradient kind k goes to slot k + 1. Kind 3 is counted in
		// slot 4 and later named by kStyleKinds[3], "conic".
		int kind = style.hasGradient ? 1 + (int)style.gradient.kind : 0;
		if (kind < 0 || kind > 6)
			kind = 0;
		kindCounts[kind]++;
	}
	printf("styles: %zu", result.styles.size());
	std::string breakdown;
	for (int kind = 0; kind < 7; kind++) {
		if (kindCounts[kind] == 0)
			continue;
		if (!breakdown.empty())
			breakdown += ", ";
		breakdown += std::to_string(kindCounts[kind]) + " "
			+ (kind == 0 ? "solid" : kStyleKinds[kind - 1]);
	}
	if (!breakdown.empty())
		printf(" (%s)", breakdown.c_str());
	printf("\n");
	printf("shapes: %zu\n", result.shapes.size());

	static const char* const kTransformerKinds[] = {
		"affine", "contour", "perspective", "stroke"
	};
	int withKind[4] = {};
	for (const icon::Shape& shape : result.shapes) {
		// Counts shapes, not transformers: a shape with two strokes adds one to the stroke count.
		// A shape with a stroke and a contour adds to both counts, so the four numbers need not
		// add up to the number of shapes.
		bool seen[4] = {};
		for (const icon::Transformer& transformer : shape.transformers) {
			int kind = (int)transformer.kind;
			if (kind >= 0 && kind < 4)
				seen[kind] = true;
		}
		for (int kind = 0; kind < 4; kind++)
			withKind[kind] += seen[kind] ? 1 : 0;
	}
	printf("stroke shapes: %d\n", withKind[icon::TRANSFORMER_STROKE]);
	printf("contour shapes: %d\n", withKind[icon::TRANSFORMER_CONTOUR]);
	printf("affine shapes: %d\n", withKind[icon::TRANSFORMER_AFFINE]);
	printf("perspective shapes: %d\n", withKind[icon::TRANSFORMER_PERSPECTIVE]);

	for (size_t i = 0; i < result.styles.size(); i++) {
		const icon::Style& style = result.styles[i];
		printf("style %zu: ", i);
		if (!style.hasGradient) {
			printf("solid ");
			PrintColor(style.color);
		} else {
			const icon::Gradient& gradient = style.gradient;
			int kind = (int)gradient.kind;
			printf("%s", kind >= 0 && kind < 6 ? kStyleKinds[kind] : "unknown");
			printf(" %s", gradient.interpolation == icon::INTERPOLATION_LINEAR
				? "linear-interpolation" : "smooth-interpolation");
			for (const icon::ColorStop& stop : gradient.stops) {
				printf(" %.3f:", stop.offset);
				PrintColor(stop.color);
			}
		}
		printf(" \"%s\"\n", style.name.c_str());
	}
	for (size_t i = 0; i < result.shapes.size(); i++) {
		const icon::Shape& shape = result.shapes[i];
		printf("shape %zu: style %d, paths", i, (int)shape.styleIndex);
		for (int32 index : shape.pathIndices)
			printf(" %d", (int)index);
		for (const icon::Transformer& transformer : shape.transformers) {
			int kind = (int)transformer.kind;
			printf(", %s", kind >= 0 && kind < 4
				? kTransformerKinds[kind] : "unknown");
			if (transformer.kind == icon::TRANSFORMER_STROKE
				|| transformer.kind == icon::TRANSFORMER_CONTOUR) {
				printf(" %.4g", transformer.width);
			}
		}
		// The range is printed only when it is narrower than the full 0 to 4. A shape shown up to
		// scale 1 gives ", scales 0 to 1".
		if (shape.minVisibilityScale > 0 || shape.maxVisibilityScale < 4) {
			printf(", scales %.3g to %.3g", shape.minVisibilityScale,
				shape.maxVisibilityScale);
		}
		printf(" \"%s\"\n", shape.name.c_str());
	}
	return 0;
}


// Warnings name what the SVG shows differently; they go to stderr and leave the exit status at 0.
// They are printed before the file is written, so they appear even if the writing fails.
int
Svg(const Arguments& arguments)
{
	icon::Icon result;
	if (!LoadIcon(arguments.inputs[0].c_str(), &result))
		return 1;
	std::string text;
	std::vector<std::string> warnings;
	if (icon::WriteSvg(result, &text, &warnings) != B_OK) {
		fprintf(stderr, "%s: error: could not write SVG\n",
			arguments.inputs[0].c_str());
		return 1;
	}
	for (const std::string& warning : warnings) {
		fprintf(stderr, "%s: warning: %s\n", arguments.inputs[0].c_str(),
			warning.c_str());
	}
	std::string error;
	if (!WriteFileAtomically(arguments.output, text.data(), text.size(),
			&error)) {
		fprintf(stderr, "%s: error: %s\n", arguments.output.c_str(),
			error.c_str());
		return 1;
	}
	return 0;
}

} // namespace


// The exit status is 0 for success, 1 when the work itself fails and 2 for a wrong command line.
// Help that was asked for goes to stdout with 0, while the same text after a missing command goes
// to stderr with 2.
int
main(int argc, char** argv)
{
	if (argc < 2) {
		fputs(kUsage, stderr);
		return 2;
	}
	std::string command = argv[1];
	if (command == "--help" || command == "-h" || command == "help") {
		fputs(kUsage, stdout);
		return 0;
	}

	Arguments arguments;
	// The three flags after the arguments are allowFlat, allowSize and needOutput, in that order;
	// each command passes its own set.
	if (command == "compile") {
		if (!ParseArguments(argc, argv, &arguments, true, false, true))
			return 2;
		return Compile(arguments);
	}
	if (command == "render") {
		if (!ParseArguments(argc, argv, &arguments, false, true, true))
			return 2;
		return Render(arguments);
	}
	if (command == "info") {
		if (!ParseArguments(argc, argv, &arguments, false, false, false))
			return 2;
		return Info(arguments);
	}
	if (command == "svg") {
		if (!ParseArguments(argc, argv, &arguments, false, false, true))
			return 2;
		return Svg(arguments);
	}
	fprintf(stderr, "icontool: error: unknown command \"%s\"\n%s",
		command.c_str(), kUsage);
	return 2;
}
