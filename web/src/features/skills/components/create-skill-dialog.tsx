// "New Skill": its details, documents and relevant integrations, made in one go.
import { useState } from 'react';
import { palette } from '../../../lib/kit';
import { useConnected, useCatalog, useCustoms } from '../api/reads';
import type { PickerComponent } from '../hooks/documents';
import { selectedCustoms, wordCount } from '../hooks/rules';
import { useCreateSkill } from '../hooks/use-create-skill';
import { DocumentEditor, DocumentRow, EndpointsRow, NO_DOCUMENTS } from './pending-list';
import { DocumentSources, IntegrationTiles, SkillDialog, Tabs } from './skill-parts';
import { DetailsFields } from './details-fields';

export function CreateSkillDialog({ onClose, Picker }: { onClose: () => void; Picker: PickerComponent }) {
  const form = useCreateSkill(onClose);
  const customs = useCustoms().data ?? [];
  const connected = useConnected().data;
  const catalog = useCatalog().data;
  const [tab, setTab] = useState<'documents' | 'integrations'>('documents');
  const [open, setOpen] = useState<number | null>(null);
  const chosen = selectedCustoms(customs, form.selection);
  const openDoc = form.documents.find((doc) => doc.key === open);

  return (
    <SkillDialog title="New Skill" storageKey="olvy_create_skill_pos" onClose={onClose}>
      <DetailsFields
        name={form.name}
        onName={form.setName}
        description={form.description}
        onDescription={form.setDescription}
        disabled={form.made}
      />
      <Tabs tab={tab} onTab={setTab} />
      {tab === 'documents' ? (
        <DocumentSources
          onFiles={(files, dropped) => void form.addFiles(files, dropped)}
          onPick={(picked) => void form.insert(picked)}
          Picker={Picker}
        >
          {form.made && (
            <p role="alert" className="mb-2 text-[11px]" style={{ color: palette.amber }}>
              The skill was made, but these documents didn&apos;t go. Add them again, or close to leave them out.
            </p>
          )}
          {form.documents.length === 0 && chosen.length === 0 && (
            <p className="text-[11px] italic" style={{ color: palette.muted }}>
              {NO_DOCUMENTS}
            </p>
          )}
          {form.documents.map((doc) => (
            <div key={doc.key}>
              <DocumentRow
                title={doc.name}
                words={wordCount(doc.content)}
                onOpen={() => setOpen(open === doc.key ? null : doc.key)}
                onRemove={() => form.remove(doc.key)}
              />
              {openDoc?.key === doc.key && (
                <DocumentEditor
                  text={doc.content}
                  onText={(text) => form.edit(doc.key, text)}
                  action="Done"
                  onAction={() => setOpen(null)}
                />
              )}
            </div>
          ))}
          {chosen.map((custom) => (
            <EndpointsRow key={custom.id} custom={custom} />
          ))}
        </DocumentSources>
      ) : (
        <IntegrationTiles
          heading="Relevant Integrations"
          line="Select which integrations this skill uses."
          customs={customs}
          connected={connected}
          catalog={catalog}
          selection={form.selection}
          onToggle={form.toggle}
        />
      )}
      {form.error && (
        <p role="alert" className="mt-3 text-[12px]" style={{ color: palette.red }}>
          {form.error}
        </p>
      )}
      <div className="mt-4 flex justify-end">
        <button
          type="button"
          disabled={form.name.trim() === '' || form.creating}
          onClick={() => void form.create()}
          className="rounded-md px-4 py-2 text-[12px] font-semibold disabled:opacity-50"
          style={{ background: palette.gradient, color: palette.page }}
        >
          {form.creating ? 'Creating...' : form.made ? 'Add documents again' : 'Create Skill'}
        </button>
      </div>
    </SkillDialog>
  );
}
