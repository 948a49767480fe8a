// "Edit Skill": details, documents added at once, endpoint documentation, and
// the relevant integrations.
import { useState } from 'react';
import { Loader2 } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { requestConfiguration } from '../../../lib/page/config-request';
import type { CustomIntegration } from '../api/records';
import type { PickerComponent } from '../hooks/documents';
import { selectedCustoms, VALIDATE_SOURCE, validateMessage, wordCount } from '../hooks/rules';
import { useEditSkill } from '../hooks/use-edit-skill';
import { DetailsFields } from './details-fields';
import { DocumentEditor, DocumentRow } from './pending-list';
import { DocumentSources, EndpointsBadge, IntegrationTiles, PresetBadge, SkillDialog, Tabs } from './skill-parts';

function validate(custom: CustomIntegration) {
  requestConfiguration({ source: VALIDATE_SOURCE, name: custom.service_name, message: validateMessage(custom) });
}

function EndpointDocs({
  custom,
  onSave,
  onValidate,
}: {
  custom: CustomIntegration;
  onSave: (text: string) => void;
  onValidate: () => void;
}) {
  const [text, setText] = useState(custom.endpoint_documentation ?? '');
  const documented = custom.endpoint_documentation !== null;
  return (
    <div className="mt-2">
      <div className="flex items-center gap-2 px-2 py-1.5 text-[12px]">
        <span className="flex-1">{custom.service_name} Endpoints</span>
        <EndpointsBadge />
        {documented ? (
          <span className="text-[10px]" style={{ color: palette.muted }}>
            {wordCount(text)} words
          </span>
        ) : (
          <>
            <span className="text-[11px] italic" style={{ color: palette.muted }}>
              Not documented yet
            </span>
            <button
              type="button"
              onClick={onValidate}
              className="rounded px-2 py-0.5 text-[11px] font-semibold"
              style={{ background: palette.gradient, color: palette.page }}
            >
              Validate
            </button>
          </>
        )}
      </div>
      {documented && <DocumentEditor text={text} onText={setText} action="Save" onAction={() => onSave(text)} />}
    </div>
  );
}

export function EditSkillDialog({ id, onClose, Picker }: { id: string; onClose: () => void; Picker: PickerComponent }) {
  const edit = useEditSkill(id);
  const [tab, setTab] = useState<'documents' | 'integrations'>('documents');
  const chosen = selectedCustoms(edit.customs, edit.selection);
  // An endpoint document gives way to a selected integration's own documentation.
  const hideEndpointDocs = chosen.some((custom) => custom.endpoint_documentation !== null);
  const documents = edit.documents.filter((doc) => !(doc.is_endpoint_doc && hideEndpointDocs));

  return (
    <SkillDialog
      title="Edit Skill"
      storageKey="olvy_edit_skill_pos"
      onClose={onClose}
      badge={edit.skill?.is_preset ? <PresetBadge /> : undefined}
    >
      {!edit.skill ? (
        <div className="flex justify-center py-10" role="status" aria-label="Loading">
          <Loader2 size={18} className="animate-spin" style={{ color: palette.muted }} />
        </div>
      ) : (
        <>
          <DetailsFields
            name={edit.name}
            onName={edit.setName}
            description={edit.description}
            onDescription={edit.setDescription}
          />
          <Tabs tab={tab} onTab={setTab} />
          {tab === 'documents' ? (
            <DocumentSources
              onFiles={(files, dropped) => void edit.addFiles(files, dropped)}
              onPick={(picked) => void edit.insert(picked)}
              Picker={Picker}
            >
              {documents.map((doc) => (
                <div key={doc.id}>
                  <DocumentRow
                    title={doc.title}
                    words={doc.word_count ?? wordCount(doc.content)}
                    endpoint={doc.is_endpoint_doc}
                    onOpen={() => void edit.openDocument(doc.id)}
                    onRemove={() => edit.removeDocument(doc.id)}
                  />
                  {edit.open?.id === doc.id && (
                    <DocumentEditor
                      text={edit.open.text}
                      onText={edit.editOpen}
                      action="Save"
                      busy={edit.savingDoc}
                      busyLabel="Saving..."
                      onAction={edit.saveDocumentText}
                    />
                  )}
                </div>
              ))}
              {chosen.map((custom) => (
                <EndpointDocs
                  key={custom.id}
                  custom={custom}
                  onSave={(text) => edit.saveEndpointDocs(custom.id, text)}
                  onValidate={() => {
                    validate(custom);
                    onClose();
                  }}
                />
              ))}
            </DocumentSources>
          ) : (
            <IntegrationTiles
              heading="Relevant Integrations"
              line="Choose which integrations are relevant to this skill."
              customs={edit.customs}
              connected={edit.connected}
              catalog={edit.catalog}
              selection={edit.selection}
              onToggle={edit.toggle}
            />
          )}
          {edit.changed && (
            <div className="mt-4 flex justify-end">
              <button
                type="button"
                disabled={edit.saving || edit.name.trim() === ''}
                onClick={() => void edit.save()}
                className="rounded-md px-4 py-2 text-[12px] font-semibold disabled:opacity-50"
                style={{ background: palette.gradient, color: palette.page }}
              >
                {edit.saving ? 'Saving...' : 'Save Changes'}
              </button>
            </div>
          )}
        </>
      )}
    </SkillDialog>
  );
}
