// The GitHub-flavoured extensions, with the autolink transforms left out
// where the engine has no lookbehind (their patterns need it).
import remarkGfm from 'remark-gfm';
import type { Options } from 'react-markdown';
import { hasLookbehind } from './wikilinks';

interface FromMarkdownExtension {
  readonly transforms?: readonly unknown[];
}

type Extensions = (FromMarkdownExtension | Extensions)[];

function withoutTransforms(extensions: Extensions): Extensions {
  return extensions.map((extension) => {
    if (Array.isArray(extension)) return withoutTransforms(extension);
    const { transforms: _dropped, ...rest } = extension;
    return rest;
  });
}

interface Construct {
  readonly name?: string;
}

type ConstructRecord = Record<string, Construct | readonly Construct[] | undefined>;

interface SyntaxExtension {
  readonly text?: ConstructRecord;
}

// The address literal constructs ("www.", "https://", mail addresses); the
// "<address>" autolink of plain Markdown is another construct and stays.
const isLiteral = (construct: Construct) => construct.name?.endsWith('Autolink') === true;

function withoutLiteralSyntax(extension: SyntaxExtension): SyntaxExtension {
  if (!extension.text) return extension;
  const text = Object.fromEntries(
    Object.entries(extension.text).map(([code, constructs]) => [
      code,
      Array.isArray(constructs)
        ? (constructs as readonly Construct[]).filter((construct) => !isLiteral(construct))
        : constructs && isLiteral(constructs as Construct)
          ? []
          : constructs,
    ]),
  );
  return { ...extension, text };
}

/** Runs after remark-gfm: the address literals stay plain text. */
function withoutAutolinkLiterals(this: { data(): unknown }) {
  const data = this.data() as { fromMarkdownExtensions?: Extensions; micromarkExtensions?: SyntaxExtension[] };
  if (data.fromMarkdownExtensions) data.fromMarkdownExtensions = withoutTransforms(data.fromMarkdownExtensions);
  if (data.micromarkExtensions) data.micromarkExtensions = data.micromarkExtensions.map(withoutLiteralSyntax);
}

/** The remark plugins of a Markdown view for an engine with or without lookbehind. */
export function gfmPlugins(lookbehind: boolean = hasLookbehind()): NonNullable<Options['remarkPlugins']> {
  return lookbehind ? [remarkGfm] : [remarkGfm, withoutAutolinkLiterals];
}
