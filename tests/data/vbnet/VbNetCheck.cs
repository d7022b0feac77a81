// Compiles catalogue rows with Roslyn's VB compiler, as a VB.NET programmer's project would,
// and reports every diagnostic against the row it belongs to. Structures are then loaded
// from the emitted assembly and measured with Marshal.SizeOf / Marshal.OffsetOf.
//
//   mono VbNetCheck.exe --refs DIR --import NS ... --not-flags NAME ...
//       --input GROUP TEXTS NAMES KIND [--input ...]
//       [--calls GROUP SOURCE ...]
//   mono VbNetCheck.exe --refs DIR --import NS ... --call SOURCE MODULE.FUNCTION
//
// --calls adds a VB source of calls a programmer writes beside the rows (one Module) to the
// compile of GROUP twice: as it is, under the project's Option Strict On, and with
// `Option Strict Off` in a namespace of its own, as a default project (Strict Off) reads it.
// Its diagnostics name RESOURCE "calls", PIECE its line (from 1) and NAME the file with the
// option: `diag NET calls 12 CallsInput.vb (Option Strict Off) Error BC30311 ...`.
//
// --call compiles one VB source as the rows are compiled, runs the function (no arguments,
// a String result) and writes "call RESULT", or its diagnostics: how a row's form behaves
// when called, where the call needs no Windows.
//
// KIND is "declarations", "structures", "constants", or "compositions": texts as the
// program composes them (scope keywords included), each row its own module. Inputs of one GROUP are compiled
// together (a dialect's declarations, structures and constants); groups apart, since two
// dialects name the same structures. Output lines are tab-separated:
//   diag     GROUP RESOURCE PIECE NAME SEVERITY ID MESSAGE   (PIECE -1: outside the rows)
//   size     GROUP RESOURCE PIECE NAME SIZE SIZE32
//   member   GROUP RESOURCE PIECE NAME MEMBER OFFSET SIZE OFFSET32 SIZE32
//   constant GROUP RESOURCE PIECE NAME TYPE
//   count    GROUP WHAT N
// SIZE32/OFFSET32 are the layout a 32-bit process gives the record: this process is 64-bit,
// so records holding pointer-sized members are measured a second time from a copy in which
// those members are 32-bit integers (see ThirtyTwoBitView).
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using System.Text.RegularExpressions;
using Microsoft.CodeAnalysis;
using Microsoft.CodeAnalysis.VisualBasic;
using Microsoft.CodeAnalysis.VisualBasic.Syntax;

static class VbNetCheck {
    class Input {
        public string Group, TextsPath, NamesPath, Kind, Resource;
        // The module that holds the rows: the resource's name may be a keyword (CONST).
        public string Module {
            get { return "Rows_" + Regex.Replace(Resource, @"\W", "_"); }
        }
        public List<string> Texts, Names;
    }

    // One generated source file: its text and, per line, the row it came from (-1: none).
    class Source {
        public Input Input;
        public string Path;
        public StringBuilder Text = new StringBuilder();
        public List<int> RowOfLine = new List<int>();
        public string Calls;  // a source of calls: its name and option, reported as NAME
        public void Line(string line, int row) {
            Text.Append(line).Append('\n');
            RowOfLine.Add(row);
        }
    }

    static TextWriter output;

    static void Emit(params object[] fields) {
        output.WriteLine(
            string.Join("\t", fields.Select(f => Convert.ToString(f, CultureInfo.InvariantCulture)
                                                     .Replace('\t', ' ')
                                                     .Replace('\n', ' ')
                                                     .Replace('\r', ' '))));
    }

    // A catalogue text file: pieces split at CR LF; the last piece (NUL padding) is no entry.
    static List<string> ReadPieces(string path) {
        string all = Encoding.ASCII.GetString(File.ReadAllBytes(path));
        var pieces = all.Split(new[] { "\r\n" }, StringSplitOptions.None).ToList();
        pieces.RemoveAt(pieces.Count - 1);
        return pieces;
    }

    static int Main(string[] args) {
        output =
            new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false)) { AutoFlush = false };
        try {
            return Run(args);
        } catch (Exception e) {
            Console.Error.WriteLine("VbNetCheck: " + e);
            return 2;
        } finally {
            output.Flush();
        }
    }

    static int Run(string[] args) {
        string refs = null;
        var imports = new List<string>();
        var notFlags = new HashSet<string>(StringComparer.OrdinalIgnoreCase);
        var inputs = new List<Input>();
        var calls = new List<Tuple<string, string>>();  // group, source
        string callSource = null, callFunction = null;
        for (int i = 0; i < args.Length; ++i) {
            switch (args[i]) {
            case "--refs":
                refs = args[++i];
                break;
            case "--import":
                imports.Add(args[++i]);
                break;
            case "--not-flags":
                notFlags.Add(args[++i]);
                break;
            case "--call":
                callSource = args[++i];
                callFunction = args[++i];
                break;
            case "--calls":
                calls.Add(Tuple.Create(args[i + 1], args[i + 2]));
                i += 2;
                break;
            case "--input":
                inputs.Add(new Input { Group = args[i + 1], TextsPath = args[i + 2], NamesPath = args[i + 3],
                                       Kind = args[i + 4] });
                i += 4;
                break;
            default:
                throw new ArgumentException("unknown argument " + args[i]);
            }
        }
        if (refs == null || (inputs.Count == 0) == (callSource == null))
            throw new ArgumentException("usage: --refs DIR --input GROUP TEXTS NAMES KIND ... | --call SOURCE MODULE.FUNCTION");
        foreach (var input in inputs) {
            if (input.Kind != "declarations" && input.Kind != "structures" && input.Kind != "constants" &&
                input.Kind != "compositions")
                throw new ArgumentException("unknown kind " + input.Kind);
            input.Resource = System.IO.Path.GetFileNameWithoutExtension(input.TextsPath);
            input.Texts = ReadPieces(input.TextsPath);
            input.Names = ReadPieces(input.NamesPath);
            if (input.Texts.Count != input.Names.Count)
                throw new InvalidDataException(input.Resource + ": " + input.Texts.Count + " texts for " +
                                               input.Names.Count + " names");
        }

        // A default VB.NET project: its references and project-wide imports, Option Strict,
        // Explicit and Infer On.
        var references =
            new[] { "mscorlib.dll",   "System.dll",          "System.Core.dll",          "System.Data.dll",
                    "System.Xml.dll", "System.Xml.Linq.dll", "Microsoft.VisualBasic.dll" }
                .Select(
                    f => (MetadataReference)MetadataReference.CreateFromFile(System.IO.Path.Combine(refs, f)))
                .ToList();
        var options = new VisualBasicCompilationOptions(
            OutputKind.DynamicallyLinkedLibrary, globalImports: imports.Select(GlobalImport.Parse),
            optionStrict: OptionStrict.On, optionInfer: true, optionExplicit: true, optionCompareText: false);
        if (callSource != null)
            return Call(callSource, callFunction, references, options);
        int failures = 0;
        foreach (var group in inputs.GroupBy(x => x.Group))
            failures += CheckGroup(group.Key, group.ToList(), calls.Where(c => c.Item1 == group.Key).Select(c => c.Item2).ToList(),
                                   references, options, notFlags);
        foreach (var orphan in calls.Where(c => !inputs.Any(x => x.Group == c.Item1)))
            throw new ArgumentException("--calls " + orphan.Item1 + ": no --input of that group");
        return failures == 0 ? 0 : 1;
    }

    static int Call(string path, string function, List<MetadataReference> references,
                    VisualBasicCompilationOptions options) {
        var tree = VisualBasicSyntaxTree.ParseText(File.ReadAllText(path), VisualBasicParseOptions.Default, path);
        var compilation = VisualBasicCompilation.Create("Call", new[] { tree }, references, options);
        var stream = new MemoryStream();
        var result = compilation.Emit(stream);
        int problems = 0;
        foreach (var d in result.Diagnostics.Where(d => d.Severity == DiagnosticSeverity.Error ||
                                                         d.Severity == DiagnosticSeverity.Warning)) {
            Emit("diag", "call", "-", d.Location.GetLineSpan().StartLinePosition.Line, "-", d.Severity, d.Id,
                 d.GetMessage(CultureInfo.InvariantCulture));
            ++problems;
        }
        if (!result.Success || problems > 0)
            return 1;
        int dot = function.LastIndexOf('.');
        var method = Assembly.Load(stream.ToArray()).GetType(function.Substring(0, dot)).GetMethod(function.Substring(dot + 1));
        Emit("call", (string)method.Invoke(null, null));
        return 0;
    }

    // The scope keyword the composer would put before a line that opens a statement; the
    // check pastes everything under "Public ", the stricter scope.
    static readonly Regex opensStatement = new Regex(@"^(Declare|Structure|Const|Enum|Class|Function|Sub|Delegate)\b");

    static string Scoped(string line) { return opensStatement.IsMatch(line) ? "Public " + line : line; }

    // A source of calls, twice: as written (the project's Option Strict On), and under
    // `Option Strict Off` in namespace StrictOff, its Option and Imports lines kept first.
    static IEnumerable<Source> CallSources(string group, string path) {
        string name = System.IO.Path.GetFileName(path);
        var lines = File.ReadAllText(path).Replace("\r\n", "\n").Split('\n');
        var on = new Source { Path = group + ".calls.on." + name, Calls = name + " (Option Strict On)" };
        for (int i = 0; i < lines.Length; ++i)
            on.Line(lines[i], i + 1);
        var off = new Source { Path = group + ".calls.off." + name, Calls = name + " (Option Strict Off)" };
        off.Line("Option Strict Off", -1);
        int body = 0;
        while (body < lines.Length && Regex.IsMatch(lines[body], @"^\s*(Option\s|Imports\s|'|$)"))
            ++body;
        for (int i = 0; i < body; ++i)
            off.Line(lines[i], i + 1);
        off.Line("Namespace StrictOff", -1);
        for (int i = body; i < lines.Length; ++i)
            off.Line(lines[i], i + 1);
        off.Line("End Namespace", -1);
        return new[] { on, off };
    }

    static int CheckGroup(string group, List<Input> inputs, List<string> calls, List<MetadataReference> references,
                          VisualBasicCompilationOptions options, HashSet<string> notFlags) {
        var watch = Stopwatch.StartNew();
        flagSource = null;
        flagOrigins = null;
        var sources = new List<Source>();
        var views = new Dictionary<Input, HashSet<string>>();
        var flagRows = new List<Tuple<Input, int, string>>();
        foreach (var input in inputs) {
            var s = new Source { Input = input, Path = input.Resource + ".vb" };
            s.Line("Module " + input.Module, -1);
            for (int row = 0; row < input.Texts.Count; ++row) {
                if (input.Texts[row].Length == 0)
                    continue; // no text in this dialect
                if (input.Kind == "compositions") {
                    // A composition is pasted whole, as the user's own module.
                    s.Line("End Module", -1);
                    s.Line("Module " + input.Resource + "_" + row, -1);
                    foreach (var line in input.Texts[row].Split('\n'))
                        s.Line(line, row);
                    continue;
                }
                // A VB.NET comment row is stored under "Public ", as every row there; the
                // program cuts the keyword off and the composer adds none before a comment.
                string text = input.Texts[row].StartsWith("Public '") ? input.Texts[row].Substring(7) : input.Texts[row];
                foreach (var line in text.Split('\n'))
                    s.Line(Scoped(line), row);
                if (input.Kind == "constants") {
                    string name = input.Names[row].Split(' ')[0];
                    if (IsIntegralLiteral(ConstLiteral(input.Texts[row])) &&
                        !notFlags.Contains(input.Names[row]))
                        flagRows.Add(Tuple.Create(input, row, name));
                }
            }
            s.Line("End Module", -1);
            sources.Add(s);
            if (input.Kind == "structures") {
                var view = ThirtyTwoBitView(input);
                views[input] = view.Item2;
                if (view.Item1 != null)
                    sources.Add(view.Item1);
            }
        }
        // `flags = flags Or NAME` with flags As Integer, for every integral constant.
        if (flagRows.Count > 0) {
            var s = new Source { Input = null, Path = group + ".flags.vb" };
            s.Line("Module FlagsCheck", -1);
            for (int i = 0; i < flagRows.Count; ++i) {
                if (i % 1000 == 0) {
                    if (i > 0)
                        s.Line("End Sub", -1);
                    s.Line("Sub Check" + i / 1000 + "()", -1);
                    s.Line("Dim flags As Integer = 0", -1);
                }
                // Qualified by the constants' module: a constant may share its name with a declaration
                // (ABORTDOC, AbortDoc), which no rule forbids across kinds.
                s.Line("flags = flags Or " + flagRows[i].Item1.Module + "." + flagRows[i].Item3, i);
            }
            s.Line("End Sub", -1);
            s.Line("End Module", -1);
            sources.Add(s);
            flagSource = s;
            flagOrigins = flagRows;
        }

        foreach (var path in calls)
            sources.AddRange(CallSources(group, path));

        var parseOptions = VisualBasicParseOptions.Default;
        var trees =
            sources.Select(s => VisualBasicSyntaxTree.ParseText(s.Text.ToString(), parseOptions, s.Path))
                .ToList();
        var compilation = VisualBasicCompilation.Create("Rows_" + group, trees, references, options);
        var sourceOfPath = sources.ToDictionary(s => s.Path);

        var stream = new MemoryStream();
        var result = compilation.Emit(stream);
        int errors = 0, warnings = 0;
        foreach (var d in result.Diagnostics) {
            if (d.Severity != DiagnosticSeverity.Error && d.Severity != DiagnosticSeverity.Warning)
                continue;
            if (d.Severity == DiagnosticSeverity.Error)
                ++errors;
            else
                ++warnings;
            string resource = "-", name = "-";
            int piece = -1;
            if (d.Location.IsInSource) {
                var span = d.Location.GetLineSpan();
                Source s;
                if (sourceOfPath.TryGetValue(span.Path, out s)) {
                    int line = span.StartLinePosition.Line;
                    int row = line < s.RowOfLine.Count ? s.RowOfLine[line] : -1;
                    if (s.Calls != null) {
                        resource = "calls";
                        piece = row;
                        name = s.Calls;
                    } else if (s == flagSource && row >= 0) {
                        var origin = flagOrigins[row];
                        resource = origin.Item1.Resource + " (flags Or)";
                        piece = origin.Item2;
                        name = origin.Item1.Names[piece];
                    } else if (s.Input != null) {
                        resource = s.Input.Resource + (s.Path.EndsWith(".view32.vb") ? " (32-bit view)" : "");
                        piece = row;
                        if (row >= 0)
                            name = s.Input.Names[row];
                    }
                }
            }
            Emit("diag", group, resource, piece, name, d.Severity, d.Id,
                 d.GetMessage(CultureInfo.InvariantCulture));
        }
        double compileSeconds = watch.Elapsed.TotalSeconds;
        Emit("count", group, "errors", errors);
        Emit("count", group, "warnings", warnings);
        Emit("count", group, "flag-checks", flagRows.Count);
        foreach (var input in inputs)
            Emit("count", group, input.Resource + " rows", input.Texts.Count(t => t.Length > 0));
        Emit("count", group, "calls sources (each with Option Strict On and Off)", calls.Count);
        Emit("count", group, "compile-ms", (int)(compileSeconds * 1000));
        if (!result.Success)
            return Math.Max(errors, 1) + warnings;

        ReportConstantTypes(group, inputs, compilation, trees, sources);
        var assembly = Assembly.Load(stream.ToArray());
        foreach (var input in inputs.Where(x => x.Kind == "structures"))
            Measure(group, input, assembly, views[input]);
        Emit("count", group, "total-ms", (int)watch.Elapsed.TotalMilliseconds);
        return warnings;
    }

    static Source flagSource;
    static List<Tuple<Input, int, string>> flagOrigins;

    static string ConstLiteral(string text) {
        int eq = text.IndexOf(" = ", StringComparison.Ordinal);
        return eq < 0 ? "" : text.Substring(eq + 3);
    }

    // Integers as VB writes them: decimal with an optional sign, or &H / &O / &B, each with
    // an optional type character; strings, floats and anything else are not.
    static readonly Regex integralLiteral =
        new Regex(@"^(-?[0-9]+|&[Hh][0-9A-Fa-f]+|&[Oo][0-7]+|&[Bb][01]+)(S|US|I|UI|L|UL|%|&)?$");

    static bool IsIntegralLiteral(string literal) { return integralLiteral.IsMatch(literal); }

    // The type VB.NET gives each constant, counted, and every integral one not of a 32-bit
    // or narrower type named (the flags check already fails it; this says what it is).
    static void ReportConstantTypes(string group, List<Input> inputs, Compilation compilation,
                                    List<SyntaxTree> trees, List<Source> sources) {
        for (int i = 0; i < sources.Count; ++i) {
            var s = sources[i];
            if (s.Input == null || s.Input.Kind != "constants")
                continue;
            var model = compilation.GetSemanticModel(trees[i]);
            var counts = new SortedDictionary<string, int>();
            foreach (var name in trees[i].GetRoot().DescendantNodes().OfType<ModifiedIdentifierSyntax>()) {
                var field = model.GetDeclaredSymbol(name) as IFieldSymbol;
                if (field == null)
                    continue;
                string type = field.Type.ToDisplayString();
                int count;
                counts.TryGetValue(type, out count);
                counts[type] = count + 1;
                if (type == "Long" || type == "ULong" || type == "Decimal") {
                    int row = s.RowOfLine[name.GetLocation().GetLineSpan().StartLinePosition.Line];
                    Emit("constant", group, s.Input.Resource, row, s.Input.Names[row], type);
                }
            }
            foreach (var kv in counts)
                Emit("count", group, s.Input.Resource + " As " + kv.Key, kv.Value);
        }
    }

    // ---- Structure layouts

    static readonly Regex memberLine = new Regex(@"^(\s*)(<[^>]*>\s*)?Dim (\w+)(\(\))? As ([\w.]+)$");

    // The delegates of a resource (callback types): a member of one is a function pointer.
    static HashSet<string> delegates = new HashSet<string>(StringComparer.OrdinalIgnoreCase);
    static readonly Regex delegateLine = new Regex(@"^Delegate (Function|Sub) (\w+)\(");

    static bool IsDelegate(string text) {
        foreach (var line in text.Split('\n'))
            if (delegateLine.IsMatch(line))
                return true;
        return false;
    }

    static bool IsPointerSized(string attribute, string type) {
        if (delegates.Contains(type))
            return true;
        if (type == "IntPtr" || type == "UIntPtr" || type == "System.IntPtr" || type == "System.UIntPtr" ||
            type == "Object")
            return true;
        return type == "String" && (attribute == null || !attribute.Contains("ByValTStr"));
    }

    // The records as a 32-bit process lays them out: a copy, in a namespace of its own, of every
    // record that holds a pointer-sized member (or a record that does), each such member a 32-bit
    // integer. Records without one are laid out alike in 32- and 64-bit processes, and nested
    // records of that kind resolve to the originals. Returns the source (null when no record
    // needs it) and the names copied.
    static Tuple<Source, HashSet<string>> ThirtyTwoBitView(Input input) {
        var direct = new HashSet<string>(StringComparer.OrdinalIgnoreCase);
        var memberTypes = new Dictionary<string, List<string>>(StringComparer.OrdinalIgnoreCase);
        for (int row = 0; row < input.Texts.Count; ++row) {
            var d = delegateLine.Match(input.Texts[row]);
            if (d.Success)
                delegates.Add(d.Groups[2].Value);
        }
        for (int row = 0; row < input.Texts.Count; ++row) {
            var types = new List<string>();
            foreach (var line in input.Texts[row].Split('\n')) {
                var m = memberLine.Match(line);
                if (!m.Success)
                    continue;
                types.Add(m.Groups[5].Value);
                if (IsPointerSized(m.Groups[2].Success ? m.Groups[2].Value : null, m.Groups[5].Value))
                    direct.Add(input.Names[row]);
            }
            memberTypes[input.Names[row]] = types;
        }
        var copied = new HashSet<string>(direct, StringComparer.OrdinalIgnoreCase);
        for (bool grew = true; grew;) {
            grew = false;
            foreach (var kv in memberTypes)
                if (!copied.Contains(kv.Key) && kv.Value.Any(copied.Contains))
                    grew = copied.Add(kv.Key) || grew;
        }
        if (copied.Count == 0)
            return Tuple.Create((Source)null, copied);
        var s = new Source { Input = input, Path = input.Resource + ".view32.vb" };
        s.Line("Namespace ThirtyTwoBit", -1);
        s.Line("Module " + input.Module, -1);
        for (int row = 0; row < input.Texts.Count; ++row) {
            if (!copied.Contains(input.Names[row]))
                continue;
            foreach (var line in input.Texts[row].Split('\n')) {
                var m = memberLine.Match(line);
                string text = line;
                if (m.Success &&
                    IsPointerSized(m.Groups[2].Success ? m.Groups[2].Value : null, m.Groups[5].Value)) {
                    string attribute = m.Groups[2].Success && m.Groups[2].Value.Contains("ByValArray")
                                           ? m.Groups[2].Value
                                           : "";
                    string type = m.Groups[5].Value.EndsWith("UIntPtr") ? "UInteger" : "Integer";
                    text = m.Groups[1].Value + attribute + "Dim " + m.Groups[3].Value + m.Groups[4].Value +
                           " As " + type;
                }
                s.Line(Scoped(text), row);
            }
        }
        s.Line("End Module", -1);
        s.Line("End Namespace", -1);
        return Tuple.Create(s, copied);
    }

    // The bytes the marshaller gives a member: characters are one byte in an ANSI record (the
    // default) and two in a record marked CharSet.Unicode.
    static int MemberSize(FieldInfo f) {
        var layout = f.DeclaringType.StructLayoutAttribute;
        int charSize = layout != null && layout.CharSet == CharSet.Unicode ? 2 : 1;
        var marshal =
            (MarshalAsAttribute)f.GetCustomAttributes(typeof(MarshalAsAttribute), false).FirstOrDefault();
        if (marshal != null && marshal.Value == UnmanagedType.ByValTStr)
            return marshal.SizeConst * charSize;
        if (marshal != null && marshal.Value == UnmanagedType.ByValArray) {
            var element = f.FieldType.GetElementType();
            return marshal.SizeConst * (element == typeof(char) ? charSize : Marshal.SizeOf(element));
        }
        if (f.FieldType == typeof(string) || f.FieldType == typeof(object) ||
            typeof(Delegate).IsAssignableFrom(f.FieldType))
            return IntPtr.Size;
        if (f.FieldType == typeof(bool))
            return 4;
        if (f.FieldType == typeof(char))
            return charSize;
        return Marshal.SizeOf(f.FieldType);
    }

    static void Measure(string group, Input input, Assembly assembly, HashSet<string> copied) {
        int records = 0, members = 0, viewed = 0;
        for (int row = 0; row < input.Texts.Count; ++row) {
            // An empty record, or a comment line for a structure the dialect cannot express.
            if (input.Texts[row].Length == 0 || input.Texts[row].StartsWith("'"))
                continue;
            // A callback type is a delegate, which lays nothing out.
            if (IsDelegate(input.Texts[row]))
                continue;
            string name = input.Names[row];
            Type type = assembly.GetType(input.Module + "+" + name, true, true);
            Type view = copied.Contains(name)
                            ? assembly.GetType("ThirtyTwoBit." + input.Module + "+" + name, true, true)
                            : type;
            viewed += copied.Contains(name) ? 1 : 0;
            Emit("size", group, input.Resource, row, name, Marshal.SizeOf(type), Marshal.SizeOf(view));
            const BindingFlags fields = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
            var viewFields = view.GetFields(fields).ToDictionary(f => f.Name);
            foreach (var f in type.GetFields(fields)) {
                var v = viewFields[f.Name];
                Emit("member", group, input.Resource, row, name, f.Name,
                     Marshal.OffsetOf(type, f.Name).ToInt64(), MemberSize(f),
                     Marshal.OffsetOf(view, v.Name).ToInt64(), MemberSize(v));
                ++members;
            }
            ++records;
        }
        Emit("count", group, input.Resource + " records measured", records);
        Emit("count", group, input.Resource + " members measured", members);
        Emit("count", group, input.Resource + " records with pointer-sized members", viewed);
    }
}
