// The skills page: the user's skills as cards, with creating, editing and deleting.
import { useState } from 'react';
import { HelpCircle, Loader2, Plus, Search, Trash2 } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { usePacks } from '../api/reads';
import type { Skill } from '../api/records';
import type { PickerComponent } from '../hooks/documents';
import { countText, visibleSkills } from '../hooks/rules';
import { CreateSkillDialog } from './create-skill-dialog';
import { DeleteSkillDialog } from './delete-skill-dialog';
import { EditSkillDialog } from './edit-skill-dialog';
import { PresetBadge } from './skill-parts';

export type { PickerComponent, PickedContent } from '../hooks/documents';

const STEPS = [
  'Create a skill and give it a name',
  'Upload .md files with instructions, or ask Olvy to write them',
  'Link integrations your companions will need',
  'Assign the skill to any companion via Configure',
];

function HelpPopover() {
  const [open, setOpen] = useState(false);
  return (
    <div className="relative">
      <button
        type="button"
        aria-label="How Skills Work"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="rounded p-1 hover:bg-white/10"
      >
        <HelpCircle size={15} style={{ color: palette.muted }} />
      </button>
      {open && (
        <div
          role="dialog"
          aria-label="How Skills Work"
          className="absolute left-0 top-8 z-10 w-[320px] rounded-lg p-4 text-[12px]"
          style={{ background: 'rgba(12,12,15,0.97)', border: `1px solid ${palette.border2}` }}
        >
          <h3 className="mb-1 font-semibold" style={{ color: palette.heading }}>
            How Skills Work
          </h3>
          <p className="mb-2" style={{ color: palette.secondary }}>
            Skills teach your companions how to perform specialized tasks. Each skill contains instruction documents and
            linked integrations.
          </p>
          <ol className="list-decimal pl-5" style={{ color: palette.body }}>
            {STEPS.map((step) => (
              <li key={step}>{step}</li>
            ))}
          </ol>
        </div>
      )}
    </div>
  );
}

function SkillCard({ skill, onOpen, onDelete }: { skill: Skill; onOpen: () => void; onDelete: () => void }) {
  return (
    <div
      className="relative rounded-xl p-4"
      style={{ background: 'rgba(255,255,255,0.04)', border: `1px solid ${palette.border}` }}
    >
      <button type="button" onClick={onOpen} className="block w-full text-left" aria-label={skill.name}>
        {skill.is_preset && <PresetBadge />}
        <h3 className="mt-1 text-[14px] font-semibold" style={{ color: palette.heading }}>
          {skill.name}
        </h3>
        {skill.description !== '' && (
          <p className="mt-1 line-clamp-2 text-[12px]" style={{ color: palette.secondary }}>
            {skill.description}
          </p>
        )}
        <p className="mt-2 flex gap-3 text-[11px]" style={{ color: palette.muted }}>
          <span>{countText(skill.documentCount, 'doc')}</span>
          <span>{countText(skill.companionCount, 'companion')}</span>
          {skill.integrationCount > 0 && <span>{countText(skill.integrationCount, 'integration')}</span>}
        </p>
      </button>
      {!skill.is_preset && (
        <button
          type="button"
          aria-label={`Delete ${skill.name}`}
          onClick={onDelete}
          className="absolute right-3 top-3 rounded p-1 hover:bg-white/10"
        >
          <Trash2 size={13} style={{ color: palette.muted }} />
        </button>
      )}
    </div>
  );
}

export function SkillsView({ Picker }: { Picker: PickerComponent }) {
  const packs = usePacks();
  const [search, setSearch] = useState('');
  const [dialog, setDialog] = useState<
    { kind: 'create' } | { kind: 'edit'; id: string } | { kind: 'delete'; skill: Skill } | null
  >(null);
  const all = visibleSkills(packs.data ?? [], '');
  const shown = visibleSkills(packs.data ?? [], search);
  const close = () => setDialog(null);

  return (
    <div className="mx-auto max-w-[980px] px-8 py-6" style={{ color: palette.body }}>
      <header className="mb-4 flex items-start gap-3">
        <div className="flex-1">
          <div className="flex items-center gap-1">
            <h1 className="text-[20px] font-semibold" style={{ color: palette.heading }}>
              Skills
            </h1>
            <HelpPopover />
          </div>
          <p className="text-[12px]" style={{ color: palette.secondary }}>
            Skills consist of instructions and executable tools that drastically enhance your team&apos;s abilities.
          </p>
        </div>
        <button
          type="button"
          onClick={() => setDialog({ kind: 'create' })}
          className="flex items-center gap-1 rounded-md px-3 py-2 text-[12px] font-semibold"
          style={{ background: palette.gradient, color: palette.page }}
        >
          <Plus size={13} aria-hidden />
          Create Skill
        </button>
      </header>
      {all.length > 0 && (
        <label
          className="mb-4 flex max-w-[320px] items-center gap-1.5 rounded-md px-2 py-1.5"
          style={{ background: 'rgba(255,255,255,0.06)' }}
        >
          <Search size={12} aria-hidden style={{ color: palette.muted }} />
          <input
            type="search"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder="Search skills..."
            aria-label="Search skills..."
            className="min-w-0 flex-1 bg-transparent text-[12px] outline-none"
          />
        </label>
      )}
      {packs.isPending ? (
        <div className="flex justify-center py-16" role="status" aria-label="Loading">
          <Loader2 size={18} className="animate-spin" style={{ color: palette.muted }} />
        </div>
      ) : all.length === 0 ? (
        <div className="py-16 text-center">
          <p className="text-[14px] font-semibold" style={{ color: palette.heading }}>
            No skills yet.
          </p>
          <p className="text-[12px]" style={{ color: palette.muted }}>
            Create a skill to bundle instructions and integrations for your companions.
          </p>
        </div>
      ) : (
        <div className="grid grid-cols-[repeat(auto-fill,minmax(260px,1fr))] gap-3">
          {shown.map((skill) => (
            <SkillCard
              key={skill.id}
              skill={skill}
              onOpen={() => setDialog({ kind: 'edit', id: skill.id })}
              onDelete={() => setDialog({ kind: 'delete', skill })}
            />
          ))}
        </div>
      )}
      {dialog?.kind === 'create' && <CreateSkillDialog onClose={close} Picker={Picker} />}
      {dialog?.kind === 'edit' && <EditSkillDialog id={dialog.id} onClose={close} Picker={Picker} />}
      {dialog?.kind === 'delete' && <DeleteSkillDialog skill={dialog.skill} onClose={close} />}
    </div>
  );
}
