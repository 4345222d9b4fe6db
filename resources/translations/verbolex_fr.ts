<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Verbolex</name>
    <message>
        <source>Data</source>
        <translation>Données</translation>
    </message>
    <message>
        <source>Text Processing</source>
        <translation>Traitement du texte</translation>
    </message>
    <message>
        <source>Frequencies </source>
        <translation>Fréquences </translation>
    </message>
    <message>
        <source>Extraction </source>
        <translation>Extraction </translation>
    </message>
    <message>
        <source>Cooccurrences</source>
        <translation>Cooccurrences</translation>
    </message>
    <message>
        <source>Crosstab </source>
        <translation>Tableau croisé </translation>
    </message>
    <message>
        <source>Keyword-In-Context </source>
        <translation>Mots-clés en contexte </translation>
    </message>
    <message>
        <source>Classification</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>Phrases</source>
        <translation>Expressions</translation>
    </message>
    <message>
        <source>Topics</source>
        <translation>Thèmes</translation>
    </message>
    <message>
        <source>Named Entities</source>
        <translation>Entités nommées</translation>
    </message>
    <message>
        <source>Misspellings &amp;&amp; Unknowns</source>
        <translation>Fautes &amp;&amp; mots inconnus</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Preprocessing</source>
        <translation>Prétraitement</translation>
    </message>
    <message>
        <source>Substitution</source>
        <translation>Substitution</translation>
    </message>
    <message>
        <source>Exclusion</source>
        <translation>Exclusion</translation>
    </message>
    <message>
        <source>Categorization</source>
        <translation>Catégorisation</translation>
    </message>
    <message>
        <source>Postprocessing</source>
        <translation>Post-traitement</translation>
    </message>
    <message>
        <source>Included</source>
        <translation>Inclus</translation>
    </message>
    <message>
        <source>Leftover words</source>
        <translation>Mots restants</translation>
    </message>
    <message>
        <source>Comparisons</source>
        <translation>Comparaisons</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <translation>Suggestions</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Langue</translation>
    </message>
    <message>
        <source>Explorer</source>
        <translation>Explorateur</translation>
    </message>
    <message>
        <source>Expert</source>
        <translation>Expert</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Filter Cases...</source>
        <translation>Filtrer les cas...</translation>
    </message>
    <message>
        <source>Edit Case Descriptors</source>
        <translation>Modifier les descripteurs de cas</translation>
    </message>
    <message>
        <source>Reportdesk</source>
        <translation>Reportdesk</translation>
    </message>
    <message>
        <source>Current session...</source>
        <translation>Session en cours...</translation>
    </message>
    <message>
        <source>Saved reports...</source>
        <translation>Rapports enregistrés...</translation>
    </message>
    <message>
        <source>Import Settings...</source>
        <translation>Importer les paramètres...</translation>
    </message>
    <message>
        <source>Program Settings...</source>
        <translation>Paramètres du programme...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Edit Document...</source>
        <translation>Modifier le document...</translation>
    </message>
    <message>
        <source>Geocoding...</source>
        <translation>Géocodage...</translation>
    </message>
    <message>
        <source>Project properties...</source>
        <translation>Propriétés du projet...</translation>
    </message>
    <message>
        <source>Choose Variables...</source>
        <translation>Choisir les variables...</translation>
    </message>
    <message>
        <source>Switch to Expert Mode</source>
        <translation>Passer au mode expert</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Publier</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message>
        <source>Open a categorization model</source>
        <translation>Ouvrir un modèle de catégorisation</translation>
    </message>
    <message>
        <source>Save the categorization model</source>
        <translation>Enregistrer le modèle de catégorisation</translation>
    </message>
    <message>
        <source>Save the categorization model under another name</source>
        <translation>Enregistrer le modèle de catégorisation sous un autre nom</translation>
    </message>
    <message>
        <source>Publish the categorization model as a model archive</source>
        <translation>Publier le modèle de catégorisation comme archive</translation>
    </message>
    <message>
        <source>Publish categorization model...</source>
        <translation>Publier le modèle de catégorisation...</translation>
    </message>
    <message>
        <source>Start a new categorization model</source>
        <translation>Créer un nouveau modèle de catégorisation</translation>
    </message>
    <message>
        <source>Delete the categorization model</source>
        <translation>Supprimer le modèle de catégorisation</translation>
    </message>
    <message>
        <source>Browse the models folder...</source>
        <translation>Parcourir le dossier des modèles...</translation>
    </message>
    <message>
        <source>Browse the project's folder...</source>
        <translation>Parcourir le dossier du projet...</translation>
    </message>
    <message>
        <source>Stemming:</source>
        <translation>Racinisation :</translation>
    </message>
    <message>
        <source>Lemmatization:</source>
        <translation>Lemmatisation :</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Respecter la casse</translation>
    </message>
    <message>
        <source>Speller options:</source>
        <translation>Options du correcteur :</translation>
    </message>
    <message>
        <source>Ignore words containing numbers</source>
        <translation>Ignorer les mots contenant des chiffres</translation>
    </message>
    <message>
        <source>Ignore words in uppercase</source>
        <translation>Ignorer les mots en majuscules</translation>
    </message>
    <message>
        <source>Language Resources:</source>
        <translation>Ressources linguistiques :</translation>
    </message>
    <message>
        <source>Available:</source>
        <translation>Disponibles :</translation>
    </message>
    <message>
        <source>Active thesaurus:</source>
        <translation>Thésaurus actif :</translation>
    </message>
    <message>
        <source>Secondary thesaurus:</source>
        <translation>Thésaurus secondaire :</translation>
    </message>
    <message>
        <source>Add or Remove Language Resources</source>
        <translation>Ajouter ou retirer des ressources linguistiques</translation>
    </message>
    <message>
        <source>Current language(s):</source>
        <translation>Langue(s) actuelle(s) :</translation>
    </message>
    <message>
        <source>Preprocessor:</source>
        <translation>Prétraitement :</translation>
    </message>
    <message>
        <source>Embedded in words:</source>
        <translation>À l'intérieur des mots :</translation>
    </message>
    <message>
        <source>Anywhere:</source>
        <translation>N'importe où :</translation>
    </message>
    <message>
        <source>Accept &amp;numeric characters</source>
        <translation>Accepter les caractères &amp;numériques</translation>
    </message>
    <message>
        <source>Don't process text within &amp;braces</source>
        <translation>Ne pas traiter le texte entre &amp;accolades</translation>
    </message>
    <message>
        <source>Process &amp;only text within brackets</source>
        <translation>Traiter &amp;seulement le texte entre crochets</translation>
    </message>
    <message>
        <source>Don't process text within brackets</source>
        <translation>Ne pas traiter le texte entre crochets</translation>
    </message>
    <message>
        <source>Convert Emojis to text</source>
        <translation>Convertir les émojis en texte</translation>
    </message>
    <message>
        <source>Ignore duplicate:</source>
        <translation>Ignorer les doublons :</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Paragraphs</source>
        <translation>Paragraphes</translation>
    </message>
    <message>
        <source>Analyze the first</source>
        <translation>Analyser les premiers</translation>
    </message>
    <message>
        <source>words.</source>
        <translation>mots.</translation>
    </message>
    <message>
        <source>Up to the end of the paragraph</source>
        <translation>Jusqu'à la fin du paragraphe</translation>
    </message>
    <message>
        <source>Ignore URLs (http, https and ftp)</source>
        <translation>Ignorer les URL (http, https et ftp)</translation>
    </message>
    <message>
        <source>Ignore speaker designations in transcripts</source>
        <translation>Ignorer les noms des locuteurs dans les transcriptions</translation>
    </message>
    <message>
        <source>Random &amp;sample: </source>
        <translation>É&amp;chantillon aléatoire : </translation>
    </message>
    <message>
        <source>percent</source>
        <translation>pour cent</translation>
    </message>
    <message>
        <source>Weighting variable:</source>
        <translation>Variable de pondération :</translation>
    </message>
    <message>
        <source>Include cases with missing values</source>
        <translation>Inclure les cas avec valeurs manquantes</translation>
    </message>
    <message>
        <source>Filter on words/phrases</source>
        <translation>Filtrer sur des mots/expressions</translation>
    </message>
    <message>
        <source>Keep a maximum of</source>
        <translation>Garder un maximum de</translation>
    </message>
    <message>
        <source>Add words with:</source>
        <translation>Ajouter les mots de :</translation>
    </message>
    <message>
        <source>frequency</source>
        <translation>fréquence</translation>
    </message>
    <message>
        <source>case occurrence higher or equal to:</source>
        <translation>occurrence par cas supérieure ou égale à :</translation>
    </message>
    <message>
        <source>Remove any items with:</source>
        <translation>Retirer les éléments de :</translation>
    </message>
    <message>
        <source>case occurrence less than:</source>
        <translation>occurrence par cas inférieure à :</translation>
    </message>
    <message>
        <source>Remove any items occuring in more than </source>
        <translation>Retirer les éléments présents dans plus de </translation>
    </message>
    <message>
        <source>percent of cases</source>
        <translation>pour cent des cas</translation>
    </message>
    <message>
        <source>Leave categories equal to zero</source>
        <translation>Garder les catégories égales à zéro</translation>
    </message>
    <message>
        <source>Automatically perform spell correction</source>
        <translation>Corriger automatiquement l'orthographe</translation>
    </message>
    <message>
        <source>Keep active automatic spelling correction</source>
        <translation>Garder active la correction automatique</translation>
    </message>
    <message>
        <source>Categories only</source>
        <translation>Catégories seulement</translation>
    </message>
    <message>
        <source>Use full path as category name</source>
        <translation>Chemin complet comme nom de catégorie</translation>
    </message>
    <message>
        <source>Include:</source>
        <translation>Inclure :</translation>
    </message>
    <message>
        <source>Up to level</source>
        <translation>Jusqu'au niveau</translation>
    </message>
    <message>
        <source>As shown</source>
        <translation>Tel qu'affiché</translation>
    </message>
    <message>
        <source>Show warnings</source>
        <translation>Afficher les avertissements</translation>
    </message>
    <message>
        <source>Allow overlaps</source>
        <translation>Permettre les chevauchements</translation>
    </message>
    <message>
        <source>View definition</source>
        <translation>Voir la définition</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Sélectionner des éléments</translation>
    </message>
    <message>
        <source>&amp;Drag &amp;&amp; drop editing</source>
        <translation>Modification par &amp;glisser-déposer</translation>
    </message>
    <message>
        <source>&amp;Expand all</source>
        <translation>&amp;Tout développer</translation>
    </message>
    <message>
        <source>&amp;Collapse all</source>
        <translation>Tout &amp;réduire</translation>
    </message>
    <message>
        <source>&amp;Select all</source>
        <translation>Tout &amp;sélectionner</translation>
    </message>
    <message>
        <source>&amp;Unselect all</source>
        <translation>Tout &amp;désélectionner</translation>
    </message>
    <message>
        <source>&amp;Active</source>
        <translation>&amp;Actif</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Actif</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Fusionner</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Trier</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Avertissements</translation>
    </message>
    <message>
        <source>Dictionaries</source>
        <translation>Dictionnaires</translation>
    </message>
    <message>
        <source>Add words</source>
        <translation>Ajouter des mots</translation>
    </message>
    <message>
        <source>Edit selected words</source>
        <translation>Modifier les mots sélectionnés</translation>
    </message>
    <message>
        <source>Import a dictionary</source>
        <translation>Importer un dictionnaire</translation>
    </message>
    <message>
        <source>Merge another model, dictionary or codebook</source>
        <translation>Fusionner un autre modèle, dictionnaire ou guide de codage</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Rechercher...</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Police</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Fréquence</translation>
    </message>
    <message>
        <source>Case occurrence</source>
        <translation>Occurrence par cas</translation>
    </message>
</context>
</TS>
