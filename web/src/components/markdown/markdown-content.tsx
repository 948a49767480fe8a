// Markdown of knowledge entries and artifacts in the interface's type, with
// wikilinks between entries. Raw HTML in the text is never rendered, and a
// link leaves the page only through the safe link rule.
import { Component, useMemo, type ErrorInfo, type MouseEvent, type ReactNode } from 'react';
import Markdown, { type Components } from 'react-markdown';
import { fonts, palette, surfaces, withAlpha } from '../../lib/kit';
import { gfmPlugins } from '../../lib/markdown/gfm';
import { useLinkResolver, type LinkResolver } from '../../lib/markdown/link-index';
import { prepareWikilinks, wikilinkName } from '../../lib/markdown/wikilinks';
import { openSafeLink, safeLinkHref } from '../../lib/safe-links';
import { useSwarmStore } from '../../stores/swarm-store';

export const RENDER_FAILED = '[markdown] render failed, showing plain text:';
export const NO_MATCHING_ENTRY = 'No matching entry';

const remarkPlugins = gfmPlugins();
const hairline = `1px solid ${palette.border}`;
const raised = { background: surfaces.card.background, border: hairline };

function PlainText({ content }: { readonly content: string }) {
  return (
    <div className="text-[11px] whitespace-pre-wrap" style={{ color: palette.body }}>
      {content}
    </div>
  );
}

interface GuardProps {
  readonly content: string;
  readonly children: ReactNode;
}

interface GuardState {
  readonly failed: boolean;
  readonly content: string;
}

// Falls back to plain text when rendering throws; new content tries again.
class RenderGuard extends Component<GuardProps, GuardState> {
  state: GuardState = { failed: false, content: this.props.content };

  static getDerivedStateFromError(): Partial<GuardState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: GuardProps, state: GuardState): Partial<GuardState> | null {
    return props.content === state.content ? null : { failed: false, content: props.content };
  }

  componentDidCatch(error: Error, _info: ErrorInfo) {
    console.error(RENDER_FAILED, error.message);
  }

  render() {
    return this.state.failed ? <PlainText content={this.props.content} /> : this.props.children;
  }
}

function elementTable(resolve: LinkResolver, interactive: boolean, openEntry: (id: string) => void): Components {
  return {
    h1: ({ children }) => (
      <h1
        className="mt-5 mb-3 pb-1 text-[14px] font-semibold first:mt-0"
        style={{ color: palette.heading, borderBottom: hairline }}
      >
        {children}
      </h1>
    ),
    h2: ({ children }) => (
      <h2
        className="mt-4 mb-2 pb-1 text-[13px] font-semibold"
        style={{ color: palette.heading, borderBottom: hairline }}
      >
        {children}
      </h2>
    ),
    h3: ({ children }) => (
      <h3 className="mt-3 mb-2 text-[11px] font-semibold tracking-[0.08em] uppercase" style={{ color: palette.accent }}>
        {children}
      </h3>
    ),
    h4: ({ children }) => <h4 className="mt-3 mb-1 text-[11px] font-semibold">{children}</h4>,
    h5: ({ children }) => <h5 className="mt-2 mb-1 text-[10px] font-semibold">{children}</h5>,
    h6: ({ children }) => (
      <h6 className="mt-2 mb-1 text-[10px] font-semibold uppercase" style={{ color: palette.muted }}>
        {children}
      </h6>
    ),
    p: ({ children }) => (
      <p className="mb-3 text-[11px] leading-relaxed" style={{ color: 'rgba(255,255,255,0.75)' }}>
        {children}
      </p>
    ),
    ul: ({ children }) => <ul className="mb-3 list-disc pl-5 text-[11px] marker:text-[#FF6D0099]">{children}</ul>,
    ol: ({ children }) => <ol className="mb-3 list-decimal pl-5 text-[11px] marker:text-[#FF6D0099]">{children}</ol>,
    strong: ({ children }) => (
      <strong className="font-semibold" style={{ color: palette.heading }}>
        {children}
      </strong>
    ),
    em: ({ children }) => <em className="italic">{children}</em>,
    blockquote: ({ children }) => (
      <blockquote
        className="mb-3 rounded-r-md px-3 py-1"
        style={{
          borderLeft: `2px solid ${palette.accent}`,
          background: surfaces.card.background,
          boxShadow: `0 0 12px ${withAlpha(palette.accent, 0.08)}`,
        }}
      >
        {children}
      </blockquote>
    ),
    hr: () => <hr className="my-3 border-0" style={{ borderTop: hairline }} />,
    a: ({ href, children }) => {
      const name = wikilinkName(href);
      if (name !== null) {
        const id = resolve(name);
        if (id === null) {
          return (
            <span
              data-wikilink={name}
              title={interactive ? NO_MATCHING_ENTRY : undefined}
              className="underline decoration-dotted"
              style={{ color: palette.muted, opacity: 0.6 }}
            >
              {children}
            </span>
          );
        }
        const open = (event: MouseEvent) => {
          event.preventDefault();
          event.stopPropagation();
          openEntry(id);
        };
        return (
          <a
            href={href}
            data-wikilink={name}
            className="hover:underline"
            style={{ color: palette.accent }}
            onClick={open}
          >
            {children}
          </a>
        );
      }
      const safe = safeLinkHref(href);
      if (safe === null) return <span>{children}</span>;
      const open = (event: MouseEvent) => {
        event.preventDefault();
        openSafeLink(safe);
      };
      return (
        <a href={safe} rel="noopener noreferrer" style={{ color: palette.accent }} onClick={open}>
          {children}
        </a>
      );
    },
    table: ({ children }) => (
      <div className="mb-3 overflow-x-auto rounded-md" style={raised}>
        <table className="w-full border-collapse">{children}</table>
      </div>
    ),
    th: ({ children }) => (
      <th className="px-2 py-1 text-left text-[10px] uppercase" style={{ borderBottom: hairline }}>
        {children}
      </th>
    ),
    td: ({ children }) => (
      <td className="px-2 py-1 text-[10px]" style={{ borderBottom: hairline }}>
        {children}
      </td>
    ),
    pre: ({ children }) => (
      <pre className="mb-3 overflow-x-auto rounded-md p-2 text-[10px]" style={{ ...raised, fontFamily: fonts.mono }}>
        {children}
      </pre>
    ),
    code: ({ className, children }) => {
      const text = String(children);
      if (className?.startsWith('language-') || text.includes('\n')) {
        return <code className={className}>{children}</code>;
      }
      return (
        <code
          className="rounded px-1 text-[10px]"
          style={{ fontFamily: fonts.mono, color: palette.accent, background: withAlpha(palette.accent, 0.1) }}
        >
          {children}
        </code>
      );
    },
    img: ({ src, alt }) =>
      typeof src !== 'string' || src === '' ? null : (
        <img src={src} alt={alt ?? ''} className="mb-3 max-w-full rounded-md" style={{ border: hairline }} />
      ),
    input: ({ type, checked }) =>
      type === 'checkbox' ? (
        <input type="checkbox" checked={checked === true} disabled readOnly className="mr-1 accent-[#FF6D00]" />
      ) : null,
  };
}

interface MarkdownContentProps {
  readonly content: string;
  /** False: no listing is read and wikilinks are only drawn. */
  readonly interactive?: boolean;
}

export function MarkdownContent({ content, interactive = true }: MarkdownContentProps) {
  const resolve = useLinkResolver(interactive);
  const openEntry = useSwarmStore((state) => state.openKnowledgeEntry);
  const components = useMemo(() => elementTable(resolve, interactive, openEntry), [resolve, interactive, openEntry]);
  const prepared = useMemo(() => prepareWikilinks(content), [content]);
  return (
    <div className="markdown-content text-[11px]">
      <RenderGuard content={content}>
        <Markdown remarkPlugins={remarkPlugins} components={components}>
          {prepared}
        </Markdown>
      </RenderGuard>
    </div>
  );
}
