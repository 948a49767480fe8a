// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { toolkitsOf, type CatalogueToolkit } from '../../../lib/cloud/integrations';
import {
  catalogueCards,
  categoryChips,
  countText,
  filterCards,
  integrationBlurb,
  integrationsFocusPath,
  noMatchText,
  shownBlurb,
  toCatalogCard,
} from './catalogue-rules';

const toolkit = (id: string, fields: Record<string, unknown> = {}): CatalogueToolkit =>
  toolkitsOf([{ id, name: id, ...fields }])[0]!;

describe('blurbs', () => {
  it.each([
    [
      'a curated toolkit',
      toolkit('gmail', { description: 'Email.' }),
      'Read and send email from your Gmail.',
      'curated',
    ],
    [
      'two sentences',
      toolkit('acme_widgets', { name: 'Acme Widgets', description: 'Does things. And more.' }),
      'Connect your Acme Widgets.',
      'template',
    ],
    [
      'one sentence and its full stop',
      toolkit('stockr', { name: 'Stockr', description: 'Tracks inventory.' }),
      'Tracks inventory.',
      'vendor',
    ],
    [
      'no full stop',
      toolkit('stockr', { name: 'Stockr', description: '  Tracks inventory  ' }),
      'Tracks inventory.',
      'vendor',
    ],
    [
      '141 characters',
      toolkit('long', { name: 'Long', description: 'x'.repeat(141) }),
      'Connect your Long.',
      'template',
    ],
    [
      '140 characters',
      toolkit('long', { name: 'Long', description: 'x'.repeat(140) }),
      `${'x'.repeat(140)}.`,
      'vendor',
    ],
    [
      'the name again',
      toolkit('stockr', { name: 'Stockr', description: 'stockr.' }),
      'Connect your Stockr.',
      'template',
    ],
    ['an exclamation', toolkit('yay', { name: 'Yay', description: 'Great app!' }), 'Connect your Yay.', 'template'],
    ['a question inside', toolkit('q', { name: 'Q', description: 'Why? Because' }), 'Connect your Q.', 'template'],
    [
      'a dotted word',
      toolkit('m', { name: 'M', description: 'Boards on monday.com' }),
      'Boards on monday.com.',
      'vendor',
    ],
    ['none', toolkit('plain', { name: 'Plain' }), 'Connect your Plain.', 'template'],
  ])('%s', (_label, entry, shown, source) => {
    const blurb = integrationBlurb(entry);
    expect(shownBlurb(blurb.text)).toBe(shown);
    expect(blurb.source).toBe(source);
  });

  it('gives the aliases of one application one text', () => {
    expect(integrationBlurb(toolkit('googledrive'))).toEqual(integrationBlurb(toolkit('google_drive')));
    expect(integrationBlurb(toolkit('slackbot')).text).toBe('Read and send messages in your Slack');
  });
});

describe('cards and groups', () => {
  it('takes the group of the first known tag, trimmed and in lower case, and the favicon without a logo', () => {
    const card = toCatalogCard(toolkit('notion', { categories: ['Unheard of', 'Productivity '] }), new Set(['notion']));
    expect(card).toMatchObject({ category: 'Docs & Data', connected: true });
    expect(card.logo).toBe('https://www.google.com/s2/favicons?domain=notion.com&sz=256');
    expect(toCatalogCard(toolkit('x', { logo: 'https://l/x.png' }), new Set()).logo).toBe('https://l/x.png');
  });

  it('shows "Other" only when a card falls there, and keeps empty groups with 0', () => {
    const known = [toolkit('github', { categories: ['Developer Tools'] })];
    const withoutOther = categoryChips(catalogueCards(known, new Set()));
    expect(withoutOther.map((chip) => chip.label)).not.toContain('Other');
    expect(withoutOther.find((chip) => chip.id === 'Finance')?.count).toBe(0);
    expect(withoutOther[0]).toEqual({ id: 'all', label: 'All', count: 1 });
    const chips = categoryChips(catalogueCards([...known, toolkit('w', { categories: ['Widgets'] })], new Set()));
    expect(chips.at(-1)).toEqual({ id: 'Other', label: 'Other', count: 1 });
  });

  it('never offers a hidden toolkit', () => {
    const cards = catalogueCards([toolkit('telegram'), toolkit('gmail'), toolkit('paypal')], new Set());
    expect(cards.map((card) => card.id)).toEqual(['gmail']);
  });

  it('writes counts with thousands separators', () => {
    expect(countText(1234)).toBe('1,234');
  });

  it('finds cards by their blurb and name, within the chosen group', () => {
    const cards = catalogueCards(
      [
        toolkit('github', { name: 'GitHub', categories: ['Developer Tools'] }),
        toolkit('bitbucket', { name: 'Bitbucket', categories: ['developer tools'] }),
        toolkit('gmail', { name: 'Gmail', categories: ['Email'] }),
      ],
      new Set(),
    );
    expect(filterCards(cards, 'all', '  Pull Requests ').map((card) => card.id)).toEqual(['github', 'bitbucket']);
    expect(filterCards(cards, 'Communication', 'git').map((card) => card.id)).toEqual([]);
    expect(filterCards(cards, 'Communication', '').map((card) => card.id)).toEqual(['gmail']);
    expect(noMatchText('zz')).toBe("Nothing matches 'zz'.");
    expect(noMatchText('  ')).toBe('No integrations in this category yet.');
  });
});

describe('labels', () => {
  it.each([
    ['connected', 'all', 'Integrations — managing connected integrations'],
    ['browse', 'Finance', 'Integrations — browsing Finance integrations'],
    ['browse', 'all', 'Integrations — browsing integration catalog'],
  ] as const)('reports the %s tab with %s as its focus', (tab, choice, text) => {
    expect(integrationsFocusPath(tab, choice)).toBe(text);
  });
});
