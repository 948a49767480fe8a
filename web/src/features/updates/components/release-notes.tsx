import { EMPTY_NOTES, noteSpans, parseReleaseNotes } from '../hooks/release-notes';

function Line({ text }: { readonly text: string }) {
  return (
    <>{noteSpans(text).map((span, index) => (span.bold ? <strong key={index}>{span.text}</strong> : span.text))}</>
  );
}

export function ReleaseNotes({ notes }: { readonly notes: string }) {
  const blocks = parseReleaseNotes(notes);
  if (blocks.length === 0) return <p className="update-notes-paragraph">{EMPTY_NOTES}</p>;
  return (
    <div className="update-notes">
      {blocks.map((block, index) => {
        switch (block.type) {
          case 'gap':
            return <div key={index} className="update-notes-gap" />;
          case 'heading':
            return (
              <h4 key={index} className="update-notes-heading">
                <Line text={block.text} />
              </h4>
            );
          case 'bullet':
            return (
              <ul key={index} className="update-notes-list">
                <li>
                  <Line text={block.text} />
                </li>
              </ul>
            );
          default:
            return (
              <p key={index} className="update-notes-paragraph">
                <Line text={block.text} />
              </p>
            );
        }
      })}
    </div>
  );
}
