// The compiler's entry point and its walk over the document: ids, the
// viewport, and which elements are drawn, skipped or refused.

#include "icon/SvgCompiler.h"

#include "icon/SvgCompilerPrivate.h"
#include "icon/SvgText.h"

#include <cstring>
#include <new>
#include <set>

namespace icon {
namespace svg {

int32
Compiler::_Line(const pugi::xml_node& node) const
{
	ptrdiff_t offset = node.offset_debug();
	if (offset < 0 || (size_t)offset > fSize)
		return 0;
	return 1 + (int32)std::count(fText, fText + offset, '\n');
}


void
Compiler::_Fail(const pugi::xml_node& node, const std::string& message) const
{
	throw Failure{node ? _Line(node) : 0, message};
}


void
Compiler::Run(Icon* icon)
{
	pugi::xml_parse_result result = fDocument.load_buffer(fText, fSize,
		pugi::parse_default, pugi::encoding_utf8);
	if (!result) {
		int32 line = 1;
		if (result.offset > 0 && (size_t)result.offset <= fSize)
			line += (int32)std::count(fText, fText + result.offset, '\n');
		throw Failure{line, std::string("malformed XML: ")
			+ result.description()};
	}

	pugi::xml_node root = fDocument.document_element();
	if (!root || strcmp(root.name(), "svg") != 0)
		_Fail(root, "the document element is not <svg>");

	_IndexIds(root, 0);

	if (root.attribute("transform"))
		_Fail(root, "transform on the root <svg> is not supported");
	State state;
	_SetUpViewport(root, &state);
	bool display = true;
	_ApplyProperties(root, &state, &display);
	if (display) {
		for (pugi::xml_node child = root.first_child(); child;
				child = child.next_sibling()) {
			_Walk(child, state, 1);
		}
	}

	*icon = std::move(fIcon);
}


void
Compiler::_IndexIds(const pugi::xml_node& node, int depth)
{
	if (depth > kMaxDepth)
		_Fail(node, "elements nested too deeply");
	const char* id = node.attribute("id").value();
	if (id[0] != '\0')
		fIds.emplace(id, node);
	for (pugi::xml_node child = node.first_child(); child;
			child = child.next_sibling()) {
		if (child.type() == pugi::node_element)
			_IndexIds(child, depth + 1);
	}
}


void
Compiler::_SetUpViewport(const pugi::xml_node& root, State* state)
{
	double minX = 0, minY = 0, width = kCanvas, height = kCanvas;
	pugi::xml_attribute viewBox = root.attribute("viewBox");
	if (viewBox) {
		Scanner scanner(viewBox.value());
		double values[4];
		for (int i = 0; i < 4; i++) {
			scanner.SkipCommaSpace();
			if (!scanner.Number(&values[i]))
				_Fail(root, "viewBox needs four numbers");
		}
		scanner.SkipSpace();
		if (!scanner.AtEnd())
			_Fail(root, "viewBox needs four numbers");
		minX = values[0];
		minY = values[1];
		width = values[2];
		height = values[3];
	} else {
		// Without a viewBox the width and height are the user space.
		bool given = false;
		width = _Length(root, "width", kCanvas, kCanvas, &given);
		height = _Length(root, "height", kCanvas, kCanvas, &given);
	}
	if (!(width > 0) || !(height > 0))
		_Fail(root, "the viewBox is empty");
	fViewWidth = width;
	fViewHeight = height;

	std::string aspect = Trim(root.attribute("preserveAspectRatio").value());
	double scaleX, scaleY;
	if (aspect == "none") {
		scaleX = kCanvas / width;
		scaleY = kCanvas / height;
	} else if (aspect.empty() || aspect == "xMidYMid" || aspect == "xMidYMid meet") {
		scaleX = scaleY = std::min(kCanvas / width, kCanvas / height);
	} else {
		_Fail(root, "preserveAspectRatio \"" + aspect + "\" is not supported");
	}
	state->ctm = MakeMatrix(scaleX, 0, 0, scaleY,
		(kCanvas - width * scaleX) / 2 - minX * scaleX,
		(kCanvas - height * scaleY) / 2 - minY * scaleY);
}


void
Compiler::_Walk(const pugi::xml_node& node, const State& parent, int depth)
{
	if (node.type() != pugi::node_element)
		return;
	if (depth > kMaxDepth)
		_Fail(node, "elements nested too deeply");

	std::string name = node.name();
	size_t colon = name.find(':');
	if (colon != std::string::npos) {
		// The editors' own bookkeeping has no visual meaning.
		std::string prefix = name.substr(0, colon);
		if (prefix == "sodipodi" || prefix == "inkscape")
			return;
		_Fail(node, "element <" + name + "> is not supported");
	}

	if (name == "title" || name == "desc" || name == "metadata"
		|| name == "defs" || name == "linearGradient"
		|| name == "radialGradient") {
		// Gradients are looked up by id where they are used.
		return;
	}

	bool drawable = name == "path" || name == "rect" || name == "circle"
		|| name == "ellipse" || name == "line" || name == "polyline"
		|| name == "polygon";
	if (!drawable && name != "g") {
		static const std::set<std::string> kKnown = {
			"text", "image", "use", "pattern", "filter", "mask", "clipPath",
			"symbol", "switch", "foreignObject", "marker", "style", "svg",
			"a", "tspan", "textPath", "animate", "animateTransform", "set",
			"animateMotion", "script", "view", "cursor", "font"
		};
		if (kKnown.count(name) != 0)
			_Fail(node, "<" + name + "> is not supported");
		_Fail(node, "unknown element <" + name + ">");
	}

	State state = parent;
	pugi::xml_attribute transform = node.attribute("transform");
	if (transform)
		state.ctm = Multiply(state.ctm, _ParseTransform(node, transform.value()));
	bool display = true;
	_ApplyProperties(node, &state, &display);
	if (!display)
		return;

	if (drawable) {
		_Draw(node, state);
		return;
	}
	for (pugi::xml_node child = node.first_child(); child;
			child = child.next_sibling()) {
		_Walk(child, state, depth + 1);
	}
}

} // namespace svg


status_t
CompileSvg(const char* text, size_t size, Icon* icon, SvgError* error)
{
	if (text == nullptr || icon == nullptr)
		return B_BAD_VALUE;
	try {
		svg::Compiler compiler(text, size);
		Icon result;
		compiler.Run(&result);
		*icon = std::move(result);
		return B_OK;
	} catch (const svg::Failure& failure) {
		if (error != nullptr) {
			error->line = failure.line;
			error->message = failure.message;
		}
		return B_BAD_DATA;
	} catch (const std::bad_alloc&) {
		if (error != nullptr) {
			error->line = 0;
			error->message = "out of memory";
		}
		return B_NO_MEMORY;
	}
}


} // namespace icon
