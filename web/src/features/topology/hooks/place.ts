// What the cloud is told the user is looking at.
import type { NodeRole } from './tree';

export interface SelectedPlace {
  readonly id: string;
  readonly name: string;
  readonly role: NodeRole;
}

const KIND: Readonly<Record<NodeRole, string>> = {
  'lead companion': 'orchestrator',
  companion: 'companion',
  bot: 'bot',
};

export function placeText(selected: SelectedPlace | null): string {
  if (!selected) return 'Configure — browsing companion topology';
  return `Configure — viewing ${KIND[selected.role]} "${selected.name}" config (id=${selected.id})`;
}
