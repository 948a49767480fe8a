// "Delete Skill": confirmed by typing the skill's name.
import { createPortal } from 'react-dom';
import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { palette, surfaces } from '../../../lib/kit';
import { deleteSkill } from '../api/changes';
import { skillsKeys } from '../api/keys';
import type { Skill } from '../api/records';
import { deleteConfirmed } from '../hooks/rules';

export function DeleteSkillDialog({ skill, onClose }: { skill: Skill; onClose: () => void }) {
  const client = useQueryClient();
  const [typed, setTyped] = useState('');
  const remove = useMutation({
    mutationFn: () => deleteSkill(skill.id),
    meta: { action: 'delete the skill' },
    onSuccess: () => client.invalidateQueries({ queryKey: skillsKeys.packs }),
    onSettled: onClose,
  });
  const ready = deleteConfirmed(typed, skill.name) && !remove.isPending;
  // Over the whole window, as the skill dialogs.
  return createPortal(
    <div className="fixed inset-0 z-[85] flex items-center justify-center" style={{ background: 'rgba(0,0,0,0.5)' }}>
      <div
        role="alertdialog"
        aria-modal="true"
        aria-label="Delete Skill"
        className="w-[380px] rounded-[12px] p-5"
        style={{ ...surfaces.panel, border: `1px solid ${palette.border2}`, color: palette.body }}
      >
        <h2 className="mb-2 text-[14px] font-semibold" style={{ color: palette.heading }}>
          Delete Skill
        </h2>
        <p className="mb-3 text-[12px]">
          This will permanently delete <strong>{skill.name}</strong> and all its documents. This cannot be undone.
        </p>
        <label className="mb-1 block text-[11px]" style={{ color: palette.secondary }} htmlFor="delete-skill-name">
          Type &quot;{skill.name}&quot; to confirm
        </label>
        <input
          id="delete-skill-name"
          autoFocus
          value={typed}
          placeholder={skill.name}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={(event) => event.key === 'Enter' && ready && remove.mutate()}
          className="mb-4 w-full rounded-md px-2 py-1.5 text-[12px] outline-none"
          style={{
            background: 'rgba(255,255,255,0.06)',
            color: palette.heading,
            border: `1px solid ${palette.border2}`,
          }}
        />
        <div className="flex justify-end gap-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-md px-3 py-1.5 text-[12px]"
            style={{ border: `1px solid ${palette.border2}` }}
          >
            Cancel
          </button>
          <button
            type="button"
            disabled={!ready}
            onClick={() => remove.mutate()}
            className="rounded-md px-3 py-1.5 text-[12px] font-semibold disabled:opacity-50"
            style={{ background: palette.red, color: '#fff' }}
          >
            Delete
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
