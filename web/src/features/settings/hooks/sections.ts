// The settings sections in rail order, the assistant pane's tabs, the aliases
// accepted wherever a section is named, and where other views' words lead.
import { Activity, CreditCard, Laptop, Send, SlidersHorizontal, Sparkles, User, type LucideIcon } from 'lucide-react';

export type SectionId = 'account' | 'olvy' | 'preferences' | 'machine' | 'channels' | 'plans' | 'usage';
export type OlvyTab = 'identity' | 'skills' | 'voice' | 'abilities';

export interface SectionEntry {
  readonly id: SectionId;
  readonly label: string;
  readonly icon: LucideIcon;
  readonly line: string;
}

export const SECTIONS: readonly SectionEntry[] = [
  { id: 'account', label: 'Account', icon: User, line: 'Who you are here, your devices, your privacy, your data.' },
  { id: 'olvy', label: 'Olvy', icon: Sparkles, line: 'How she looks, what she knows, and how she sounds.' },
  {
    id: 'preferences',
    label: 'Preferences',
    icon: SlidersHorizontal,
    line: 'How she talks to you, what she may do alone, and how the world renders.',
  },
  { id: 'machine', label: 'Machine access', icon: Laptop, line: 'What Olvy may reach on this computer.' },
  { id: 'channels', label: 'Channels', icon: Send, line: 'Where else Olvy reaches you, and what she tells you about.' },
  { id: 'plans', label: 'Plans & invoices', icon: CreditCard, line: 'Your plan, how you pay, and every invoice.' },
  { id: 'usage', label: 'Credit usage', icon: Activity, line: "What's left, what it bought, and how fast it goes." },
];

export const OLVY_TABS: readonly { readonly id: OlvyTab; readonly label: string }[] = [
  { id: 'identity', label: 'Identity' },
  { id: 'skills', label: 'Skills' },
  { id: 'voice', label: 'Voice' },
  { id: 'abilities', label: 'Abilities' },
];

export const DEFAULT_SECTION: SectionId = 'account';

const ALIASES: Readonly<Record<string, SectionId>> = {
  costs: 'usage',
  billing: 'plans',
  permissions: 'preferences',
  key: 'account',
  world: 'olvy',
  integrations: 'account',
};

const SECTION_IDS = new Set<string>(SECTIONS.map((section) => section.id));

/** A section id as it is, an alias as its section, anything else nothing. */
export function resolveSection(value: unknown): SectionId | null {
  if (typeof value !== 'string') return null;
  if (SECTION_IDS.has(value)) return value as SectionId;
  return Object.hasOwn(ALIASES, value) ? ALIASES[value]! : null;
}

export const sectionEntry = (id: SectionId): SectionEntry => SECTIONS.find((section) => section.id === id)!;

export interface SectionTarget {
  readonly section: SectionId;
  readonly tab: OlvyTab | null;
}

/** Where a tab of the companion dialog is found in settings. */
export function sectionForConfigTab(tab: string): SectionTarget {
  switch (tab) {
    case 'skills':
    case 'voice':
    case 'abilities':
      return { section: 'olvy', tab };
    case 'together':
    case 'permissions':
      return { section: 'preferences', tab: null };
    default:
      return { section: 'olvy', tab: 'identity' };
  }
}

/** Where a petal of the settings shortcut leads. */
export function sectionForPetal(petal: string): SectionTarget {
  switch (petal) {
    case 'you':
      return { section: 'account', tab: null };
    case 'together':
      return { section: 'preferences', tab: null };
    case 'abilities':
      return { section: 'olvy', tab: 'abilities' };
    default:
      return { section: 'olvy', tab: 'identity' };
  }
}
