// Short notes about account changes that a companion's next local turn is
// told about. Queued only while the user's own Claude Code runs the turns.

const ALL = 'all';

export interface AccountNotes {
  /** Queues a note for every companion, or for one companion id. */
  queue(text: string, companionId?: string): void;
  /** The notes for every companion, then the companion's own, emptying both. */
  take(companionId: string): string[];
}

export function createAccountNotes(): AccountNotes {
  const queues = new Map<string, string[]>();
  return {
    queue(text, companionId = ALL) {
      queues.set(companionId, [...(queues.get(companionId) ?? []), text]);
    },
    take(companionId) {
      const taken = [...(queues.get(ALL) ?? []), ...(companionId === ALL ? [] : (queues.get(companionId) ?? []))];
      queues.delete(ALL);
      queues.delete(companionId);
      return taken;
    },
  };
}

type Payload = Readonly<Record<string, unknown>>;

const text = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

/** A note and its recipient (a companion id; none means every companion). */
export interface Note {
  readonly text: string;
  readonly to?: string;
}

export const noteTexts = {
  bot_created: (p: Payload): Note[] => [
    {
      text: `New bot registered: ${text(p.bot_name) ?? 'Unknown'} (${text(p.role) ?? 'specialist'}) under ${text(p.parent_name) ?? 'companion'}`,
    },
  ],
  companion_created: (p: Payload): Note[] => {
    const role = text(p.role);
    const persona = text(p.persona);
    const firstSentence = persona?.split('.')[0];
    return [
      {
        text:
          `New companion added: ${text(p.name) ?? 'Unknown'}` +
          (role ? ` (${role})` : '') +
          (persona !== undefined ? ` — ${firstSentence}` : ''),
      },
    ];
  },
  companion_updated: (p: Payload): Note[] => {
    const notes: Note[] = [];
    const name = text(p.name);
    const role = text(p.role);
    if (name) notes.push({ text: `Companion updated: ${name}${role ? ` (${role})` : ''}` });
    const id = text(p.companion_id);
    if (id && p.persona_changed) {
      notes.push({
        text: 'Your persona/instructions were updated by the user. Check your next system update for details.',
        to: id,
      });
    }
    return notes;
  },
  companion_deleted: (p: Payload): Note[] => [
    { text: `Companion removed: ${text(p.name) ?? 'Unknown'} — no longer available for dispatch` },
  ],
  tools_changed: (p: Payload): Note[] => {
    const id = text(p.companion_id);
    if (!id || !Array.isArray(p.tools)) return [];
    const tools = p.tools.filter((tool): tool is string => typeof tool === 'string');
    return [{ text: `Your available tools have been updated: ${tools.join(', ')}`, to: id }];
  },
  custom_tool_created: (p: Payload): Note[] => [
    { text: `New custom tool available: ${text(p.tool_name) ?? 'unknown'}` },
  ],
  integration_connected: (p: Payload): Note[] => [
    {
      text: `Integration connected: ${text(p.provider) ?? 'unknown'} — new tools available via search_integrations + run_integration_tool`,
    },
  ],
  integration_disconnected: (p: Payload): Note[] => [
    { text: `Integration disconnected: ${text(p.provider) ?? 'unknown'} — no longer available` },
  ],
  skill_packs_changed: (p: Payload): Note[] => {
    const pack = text(p.pack_name);
    const to = text(p.agent_id);
    if (p.action === 'assigned' && pack) {
      return [{ text: `New skill assigned to you: "${pack}" — use read_skill to access it when relevant`, to }];
    }
    if (p.action === 'unassigned' && pack) return [{ text: `Skill removed: "${pack}" — no longer available`, to }];
    return [{ text: 'Skill packs updated — your available skills may have changed' }];
  },
} as const;
