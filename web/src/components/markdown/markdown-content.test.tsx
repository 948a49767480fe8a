import { act, render, screen, waitFor } from '@testing-library/react';
import Markdown from 'react-markdown';
import { gfmPlugins } from '../../lib/markdown/gfm';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { useSwarmStore } from '../../stores/swarm-store';
import { at, cloud } from '../../test/cloud';
import { MarkdownContent, NO_MATCHING_ENTRY, RENDER_FAILED } from './markdown-content';

// Content holding this marker makes the renderer throw, as a broken parse would.
const BREAKS = '<<breaks the renderer>>';
vi.mock('react-markdown', async (importOriginal) => {
  const actual = await importOriginal<typeof import('react-markdown')>();
  const Markdown = (props: Parameters<typeof actual.default>[0]) => {
    if (String(props.children).includes(BREAKS)) throw new Error('parser broke');
    return actual.default(props);
  };
  return { ...actual, default: Markdown };
});

function serveEntries(entries: readonly object[]) {
  const requests: URL[] = [];
  cloud.use(
    http.get(at('/knowledge'), ({ request }) => {
      requests.push(new URL(request.url));
      return HttpResponse.json(entries);
    }),
  );
  return requests;
}

const links = (container: HTMLElement) => [...container.querySelectorAll('a')].map((a) => a.getAttribute('href'));

describe('MarkdownContent wikilinks', () => {
  it('links only outside code, reading the listing once with the cap', async () => {
    const requests = serveEntries([
      { id: 'e-a', title: 'A' },
      { id: 'e-b', title: 'B' },
    ]);
    const { container, rerender } = render(<MarkdownContent content={'see `[[A]]` and [[B]]\n\n```\n[[A]]\n```'} />);
    await waitFor(() => expect(links(container)).toEqual(['#wikilink/B']));
    expect(container.querySelector('code')).toHaveTextContent('[[A]]');
    expect(container.querySelector('pre')).toHaveTextContent('[[A]]');
    rerender(<MarkdownContent content="[[A]] again" />);
    await waitFor(() => expect(links(container)).toEqual(['#wikilink/A']));
    expect(requests.map((url) => url.searchParams.get('limit'))).toEqual(['1000']);
  });

  it.each([
    ['by title', [{ id: 'e1', title: 'q3 plan', slug: 'x' }], 'e1'],
    ['by slug', [{ id: 'e2', title: 'Quarter', slug: 'q3-plan' }], 'e2'],
  ])('"[[Q3 Plan]]" resolves %s and a click opens the entry in the world', async (_, entries, id) => {
    serveEntries(entries);
    render(<MarkdownContent content="Read [[Q3 Plan]]." />);
    const link = await screen.findByRole('link', { name: 'Q3 Plan' });
    await userEvent.click(link);
    expect(useSwarmStore.getState().pendingKnowledgeOpen).toBe(id);
  });

  it('an unmatched wikilink is dimmed with the hint and opens nothing', async () => {
    const requests = serveEntries([{ id: 'e1', title: 'Other' }]);
    const { container } = render(<MarkdownContent content="[[Missing]]" />);
    await waitFor(() => expect(requests).toHaveLength(1));
    const dimmed = container.querySelector('[data-wikilink="Missing"]') as HTMLElement;
    expect(dimmed).toHaveAttribute('title', NO_MATCHING_ENTRY);
    await userEvent.click(dimmed);
    expect(links(container)).toEqual([]);
    expect(useSwarmStore.getState().pendingKnowledgeOpen).toBeNull();
  });

  it('a failed listing leaves every wikilink unresolved', async () => {
    let asked = 0;
    cloud.use(
      http.get(at('/knowledge'), () => {
        asked += 1;
        return HttpResponse.json({ detail: 'down' }, { status: 500 });
      }),
    );
    const { container } = render(<MarkdownContent content="[[A]]" />);
    await waitFor(() => expect(asked).toBe(1));
    expect(links(container)).toEqual([]);
    expect(container.querySelector('[data-wikilink="A"]')).toHaveAttribute('title', NO_MATCHING_ENTRY);
  });

  it('without interaction no listing is read and wikilinks are dimmed without the hint', async () => {
    const requests = serveEntries([{ id: 'e-a', title: 'A' }]);
    const { container } = render(<MarkdownContent content="[[A]] and [[B]]" interactive={false} />);
    await act(async () => {});
    expect(requests).toEqual([]);
    const dimmed = [...container.querySelectorAll('[data-wikilink]')];
    expect(dimmed.map((node) => node.tagName)).toEqual(['SPAN', 'SPAN']);
    expect(dimmed.every((node) => !node.hasAttribute('title'))).toBe(true);
  });
});

describe('MarkdownContent safety', () => {
  it.each([
    ['an image tag with a handler', '<img src=x onerror=alert(1)>'],
    ['a script tag', '<script>alert(1)</script>'],
    ['a script address link', '[x](javascript:alert(1))'],
    ['a script address image', '![x](javascript:alert(1))'],
    ['a data address link', '[x](data:text/html,<script>alert(1)</script>)'],
  ])('%s reaches the page inert', (_, content) => {
    const { container } = render(<MarkdownContent content={content} interactive={false} />);
    expect(container.querySelector('script')).toBeNull();
    expect(container.querySelector('img[onerror]')).toBeNull();
    const all = [...container.querySelectorAll('*')];
    expect(all.flatMap((node) => [...node.attributes]).filter((attr) => attr.name.startsWith('on'))).toEqual([]);
    expect(container.innerHTML).not.toMatch(/(href|src)="\s*(javascript|data):/i);
    if (!content.startsWith('!')) expect(container.querySelector('img')).toBeNull();
  });

  it('an ordinary link opens through the safe link opener', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    render(<MarkdownContent content="[site](https://example.test/a)" interactive={false} />);
    await userEvent.click(screen.getByRole('link', { name: 'site' }));
    expect(open).toHaveBeenCalledWith('https://example.test/a', '_blank', 'noopener,noreferrer');
  });
});

describe('MarkdownContent fallback', () => {
  function Editable({ first }: { readonly first: string }) {
    const [content, setContent] = useState(first);
    return (
      <>
        <button onClick={() => setContent('# Fixed')}>fix</button>
        <MarkdownContent content={content} interactive={false} />
      </>
    );
  }

  it('shows the text plainly when rendering fails, and renders corrected content', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const broken = `**bold**\n${BREAKS}`;
    const { container } = render(<Editable first={broken} />);
    expect(container.querySelector('.markdown-content')).toHaveTextContent('**bold**');
    expect(container.querySelector('strong')).toBeNull();
    expect(log).toHaveBeenCalledWith(RENDER_FAILED, 'parser broke');
    await userEvent.click(screen.getByRole('button', { name: 'fix' }));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Fixed');
  });

  it.each([
    ['with lookbehind plain addresses become links', true, ['https://example.test']],
    ['without it they stay text', false, []],
  ])('%s', (_, lookbehind, expected) => {
    const { container } = render(
      <Markdown remarkPlugins={gfmPlugins(lookbehind)}>{'see https://example.test now'}</Markdown>,
    );
    expect(links(container)).toEqual(expected);
    expect(container).toHaveTextContent('see https://example.test now');
  });

  it('renders the flavoured extensions with the element table', () => {
    const { container } = render(
      <MarkdownContent content={'| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n\n~~gone~~'} interactive={false} />,
    );
    expect(container.querySelectorAll('th')).toHaveLength(2);
    expect(container.querySelector('input[type="checkbox"]')).toBeDisabled();
    expect(container.querySelector('del')).toHaveTextContent('gone');
  });
});
